/*
 * Builds and lays out the updater's window: a frame holding a title, a status line, a reason line
 * and a progress bar, first made at a fixed design size. prepare_update_screen then stretches the
 * window and the frame over the screen, scales the fonts and the bar, and places each line with
 * centre. show_step and show_reason centre the changed lines again after their text changes. The
 * reason line is always placed from the status line's current geometry, so the status line must be
 * placed before it. closeEvent refuses every close until allow_close has been called.
 */
#include "updater/UpdateWindow.h"

#include "widgets/Labels.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

constexpr QSize design_size{928, 480};
constexpr QSize bar_size{700, 30};
constexpr int title_pixels = 45;
constexpr int status_pixels = 20;
constexpr int reason_pixels = 16;
constexpr int title_top = 100;
constexpr int reason_below_status = 40;
constexpr int margin = 12;

} // namespace

UpdateWindow::UpdateWindow(QWidget *parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    resize(design_size);
    panel_ = new QFrame(this);
    panel_->setObjectName("Panel1");
    title_ = widgets::make_label(panel_, "Label1", "Mise à jour de Kiolan", title_pixels);
    status_ = widgets::make_label(panel_, "Label2", "Vérification de nouvelle mise à jour", status_pixels);
    reason_ = widgets::make_label(panel_, "reason", QString(), reason_pixels);
    // A long status or reason wraps within the screen rather than run off it.
    for (QLabel *line : {status_, reason_}) {
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    progress_ = new QProgressBar(panel_);
    progress_->setObjectName("ProgressBar1");
    // The bar runs from 0 to last_position, the same range that show_step and show_position are
    // given.
    progress_->setRange(0, last_position);
    progress_->setValue(6);
    progress_->setTextVisible(false);
    progress_->resize(bar_size);
}

void UpdateWindow::prepare_update_screen(QSize screen, const widgets::ScreenScale &scale) {
    // Changing window flags hides a widget in Qt, so the caller must show the window after this
    // call.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(0, 0, screen.width(), screen.height());
    panel_->setGeometry(0, 0, screen.width(), screen.height());
    set_fonts(scale);
    progress_->resize(scale(bar_size));
    centre(title_, scale(title_top));
    // The status line's top is a quarter of the screen height, not scaled: on a screen 1080 pixels
    // high it sits at 270.
    centre(status_, screen.height() / 4);
    // The gap is kept so that later placements of the reason line use the scaled gap. A gap of 40
    // at scale 1.5 gives 60.
    reason_gap_ = scale(reason_below_status);
    centre(reason_, reason_top());
    progress_->move(screen.width() / 2 - progress_->width() / 2,
                    screen.height() / 2 - progress_->height() / 2);
}

void UpdateWindow::set_fonts(const widgets::ScreenScale &scale) {
    title_->setFont(scale.font(title_->font(), title_pixels));
    status_->setFont(scale.font(status_->font(), status_pixels));
    reason_->setFont(scale.font(reason_->font(), reason_pixels));
}

void UpdateWindow::set_normal_style() {
    // setWindowFlags hides the window, so its visibility is read first and restored afterwards.
    const bool shown = isVisible();
    setWindowFlags(Qt::Tool);
    if (shown)
        show();
}

void UpdateWindow::show_step(int position, const QString &status) {
    status_->setText(status);
    // The status line stays at its own current top, but it is centred again because new text
    // changes its width and, when it wraps, its height.
    centre(status_, status_->y());
    // The reason line follows the status line, which may now end lower or higher.
    centre(reason_, reason_top());
    show_position(position);
}

void UpdateWindow::show_position(int position) {
    progress_->setValue(position);
    // The signal carries the status text as it stands, so show_position alone repeats the last
    // status.
    emit step_shown(position, status_->text());
}

void UpdateWindow::show_reason(const QString &reason) {
    reason_->setText(reason);
    centre(reason_, reason_top());
}

int UpdateWindow::position() const {
    return progress_->value();
}

QString UpdateWindow::status() const {
    return status_->text();
}

QString UpdateWindow::reason() const {
    return reason_->text();
}

void UpdateWindow::closeEvent(QCloseEvent *event) {
    if (close_allowed_)
        event->accept();
    else
        event->ignore();
}

// Below the status line, and below its last line when it wraps.
int UpdateWindow::reason_top() const {
    // For a one-line status the first term usually wins. When the status wraps, its bottom plus a
    // quarter of the gap can be lower. Example: status at 270 with a gap of 40 and a height of 50
    // (bottom 319) gives max(310, 320 + 10) = 330.
    return std::max(status_->y() + reason_gap_, status_->geometry().bottom() + 1 + reason_gap_ / 4);
}

void UpdateWindow::centre(QLabel *label, int top) {
    // adjustSize gives a line that does not wrap its natural size. The branch below replaces that
    // size for a line that wraps.
    label->adjustSize();
    // A wrapping line is as wide as its text, and wraps within the panel's margins.
    if (label->wordWrap() && !label->text().isEmpty()) {
        // The room is at least 1, so a panel narrower than both margins still gives a positive
        // width.
        const int room = std::max(1, panel_->width() - 2 * margin);
        // The 2 extra pixels let the text stay on one line when there is room. For example, 500
        // pixels of text on a 928-wide panel gives 502, under the room of 904.
        const int width = std::min(label->fontMetrics().horizontalAdvance(label->text()) + 2, room);
        label->resize(width, label->heightForWidth(width));
    }
    // The line is centred across the panel: a 502-wide line on a 928-wide panel starts at 464 -
    // 251 = 213.
    label->move(panel_->width() / 2 - label->width() / 2, top);
}
