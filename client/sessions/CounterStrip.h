#pragma once

#include <QFrame>

#include <cstdint>

class QLabel;
class QPushButton;

// The small counter window of a visitor session: the visitor's name, the time
// used or left, a notice before the session ends by itself, and "Deconnexion".
class CounterStrip : public QFrame {
    Q_OBJECT

public:
    explicit CounterStrip(QWidget *parent = nullptr);

    // "%d s", "%d min %d s" or "%d h %d min %d s".
    static QString counter_text(std::uint32_t seconds);

    // The start of a session: the name, "0 s", no notice, laid out in a window
    // of that width.
    void start(const QString &nom_user, const QString &prenom_user, int window_width);
    // The start of a session picked up from a reservation: no name, the counter
    // in its place at the top.
    void start_without_name(int window_width);
    // Shows a count of seconds, centred again in a window of that width.
    void show_seconds(std::uint32_t seconds, int window_width);
    QString shown_text() const;
    // A visible notice that the session ends in that many minutes; hidden by start().
    void show_end_notice(int minutes_left);
    QString end_notice() const;

signals:
    void log_out_requested();

private:
    QLabel *counter_;
    QLabel *user_name_;
    QLabel *notice_;
    QPushButton *log_out_;
};
