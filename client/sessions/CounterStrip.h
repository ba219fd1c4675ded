#pragma once

#include <QFrame>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>

class QLabel;
class QPushButton;

// The small counter window of a visitor session: the visitor's name, the time
// used or left, a notice before the session ends by itself, and "Deconnexion",
// which asks once before the session ends early. Nothing of it is a default
// button: a key reaching it by mistake ends nothing.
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
    // The question "Deconnexion" asks, while it is up.
    QMessageBox *question() const { return question_; }
    // Asks it (as "Deconnexion" does) with the keyboard in it; a question up
    // already comes to the front with the keyboard.
    void ask_to_end();

    static QString end_question();

signals:
    // The visitor said yes to ending the session now.
    void log_out_requested();
    // The question is up, to be read aloud.
    void question_asked(const QString &text);
    // The visitor answered "Non" (or closed the question): the session goes on.
    void end_declined();

protected:
    // A strip that goes (the session ended) takes its question with it.
    void hideEvent(QHideEvent *event) override;

private:
    void close_question();

    QLabel *counter_;
    QLabel *user_name_;
    QLabel *notice_;
    QPushButton *log_out_;
    QPointer<QMessageBox> question_;
};
