/*
 * Builds the waiting frame's controls once, then lays them out against a window size on demand.
 * The usual texts and bar and the unavailable notice are shown in turn, one set hiding the other.
 */
#include "client/frame/WaitingScreen.h"

#include "widgets/Labels.h"

#include <QLabel>
#include <QProgressBar>

WaitingScreen::WaitingScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Fenetre_patiente");
    title_ = widgets::make_label(this, "Label1", "Synchronisation avec la base de données", 25);
    title_->setForegroundRole(QPalette::WindowText);
    please_wait_ = widgets::make_label(this, "Label2", "Veuillez patienter ...", 20);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    // A value outside 0..last_tick leaves the bar as it was, since QProgressBar ignores it.
    progress_->setRange(0, last_tick);
    progress_->setTextVisible(false);
    unavailable_ = widgets::make_label(this, "unavailable_notice", "Poste momentanément indisponible", 25);
    unavailable_->setAccessibleName(unavailable_->text());
    unavailable_->hide();
}

void WaitingScreen::lay_out(QSize window) {
    const int w = window.width(), h = window.height();
    progress_->setValue(0);
    progress_->setGeometry(w / 2 - 700 / 2, progress_->y(), 700, 40);
    title_->adjustSize();
    please_wait_->adjustSize();
    title_->move(w / 2 - title_->width() / 2, title_->y());
    please_wait_->move(w / 2 - please_wait_->width() / 2, please_wait_->y());
    const int total = progress_->height() + title_->height() + please_wait_->height() + 100;
    title_->move(title_->x(), h / 2 - total / 2);
    please_wait_->move(please_wait_->x(), title_->y() + 70);
    progress_->move(progress_->x(), please_wait_->y() + 30);
    unavailable_->adjustSize();
    unavailable_->move(w / 2 - unavailable_->width() / 2, h / 2 - unavailable_->height() / 2);
}

void WaitingScreen::set_progress(int ticks) {
    progress_->setValue(ticks);
}

int WaitingScreen::progress() const {
    return progress_->value();
}

void WaitingScreen::set_unavailable(bool unavailable) {
    for (QWidget *usual : std::initializer_list<QWidget *>{title_, please_wait_, progress_})
        usual->setVisible(!unavailable);
    unavailable_->setVisible(unavailable);
    setAccessibleName(unavailable ? unavailable_->text() : QString());
}

bool WaitingScreen::unavailable() const {
    // isHidden rather than isVisible, so the answer holds even while the waiting screen itself is
    // hidden.
    return !unavailable_->isHidden();
}
