#include "updater/UpdateWindow.h"

#include "platform/Labels.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr QSize design_size{928, 480};
constexpr QSize bar_size{700, 30};

} // namespace

UpdateWindow::UpdateWindow(QWidget *parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    resize(design_size);
    panel_ = new QFrame(this);
    panel_->setObjectName("Panel1");
    title_ = platform::make_label(panel_, "Label1", "Mise à jour d'Kiolan", 45);
    status_ = platform::make_label(panel_, "Label2", "Vérification de nouvelle mise à jour", 20);
    reason_ = platform::make_label(panel_, "reason", QString(), 16);
    progress_ = new QProgressBar(panel_);
    progress_->setObjectName("ProgressBar1");
    progress_->setRange(0, last_position);
    progress_->setValue(6);
    progress_->setTextVisible(false);
    progress_->resize(bar_size);
}

void UpdateWindow::prepare_update_screen(QSize screen) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(0, 0, screen.width(), screen.height());
    panel_->setGeometry(0, 0, screen.width(), screen.height());
    centre(title_, 100);
    centre(status_, screen.height() / 4);
    centre(reason_, screen.height() / 4 + 40);
    progress_->move(screen.width() / 2 - progress_->width() / 2,
                    screen.height() / 2 - progress_->height() / 2);
}

void UpdateWindow::set_normal_style() {
    const bool shown = isVisible();
    setWindowFlags(Qt::Tool);
    if (shown)
        show();
}

void UpdateWindow::show_step(int position, const QString &status) {
    status_->setText(status);
    centre(status_, status_->y());
    show_position(position);
}

void UpdateWindow::show_position(int position) {
    progress_->setValue(position);
    emit step_shown(position, status_->text());
}

void UpdateWindow::show_reason(const QString &reason) {
    reason_->setText(reason);
    centre(reason_, reason_->y());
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

void UpdateWindow::centre(QLabel *label, int top) {
    label->adjustSize();
    label->move(panel_->width() / 2 - label->width() / 2, top);
}
