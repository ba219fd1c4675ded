#pragma once

#include "widgets/ScreenScale.h"

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;

// The updater's only window: its title, the status line and a progress bar of
// thirteen positions, full screen and on top while the update runs. A person
// cannot close it until closing is allowed.
class UpdateWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int last_position = 13;

    explicit UpdateWindow(QWidget *parent = nullptr);

    // Full screen at the top left of a screen of that size, on top of every
    // other window, without a border; the title, the status line and the
    // reason line centred across, the bar in the middle. Fonts, the bar and
    // the title's place grow by the scale.
    void prepare_update_screen(QSize screen, const widgets::ScreenScale &scale = {});
    // Back to a normal window, not on top, with a small sizeable border.
    void set_normal_style();

    // A step of the update: the bar's position and the status line.
    void show_step(int position, const QString &status);
    void show_position(int position);
    // Why the update is not going through, under the status line.
    void show_reason(const QString &reason);

    int position() const;
    QString status() const;
    QString reason() const;

    bool close_allowed() const { return close_allowed_; }
    void allow_close() { close_allowed_ = true; }

signals:
    // The bar moved to position with this status line.
    void step_shown(int position, const QString &status);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void centre(QLabel *label, int top);
    void set_fonts(const widgets::ScreenScale &scale);
    int reason_top() const;

    QFrame *panel_;
    QLabel *title_;
    QLabel *status_;
    QLabel *reason_;
    QProgressBar *progress_;
    int reason_gap_ = 40;
    bool close_allowed_ = false;
};
