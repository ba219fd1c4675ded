#include "client/sessions/CounterStrip.h"

#include "client/frame/ScreenControls.h"
#include "widgets/Labels.h"

#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int name_top = 16;
constexpr int counter_top = 35;
constexpr int button_top = 102;
// Room kept free on either side of the visitor's name and of the notice.
constexpr int side_margin = 8;
constexpr int notice_gap = 6;

// The strip's labels show names and counts, never markup.
QLabel *make_label(QWidget *parent, const char *name, int pixels) {
    QLabel *label = widgets::make_label(parent, name, QString(), pixels);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Left = window width / 2 - widget width / 2, in integer halves.
void centre(QWidget *widget, int window_width, int top) {
    widget->move(window_width / 2 - widget->width() / 2, top);
}

} // namespace

CounterStrip::CounterStrip(QWidget *parent) : QFrame(parent) {
    setObjectName("Compteur_temps");

    counter_ = make_label(this, "Compteur_Temps_parcouru", 40);
    set_text_colour(counter_, Qt::red);
    counter_->setText("0 s");
    counter_->adjustSize();

    user_name_ = make_label(this, "Label_nom_user", 16);

    log_out_ = new QPushButton("Déconnexion", this);
    log_out_->setObjectName("Compteur_Bouton_deconnexion");
    log_out_->resize(log_out_->sizeHint().expandedTo(QSize(105, 30)));
    log_out_->setAutoDefault(false);
    log_out_->setDefault(false);
    connect(log_out_, &QPushButton::clicked, this, &CounterStrip::ask_to_end);

    notice_ = make_label(this, "Compteur_avertissement", 12);
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice_->hide();
}

QString CounterStrip::counter_text(std::uint32_t seconds) {
    if (seconds < 60)
        return QString("%1 s").arg(seconds);
    if (seconds < 3600)
        return QString("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    const std::uint32_t rest = seconds % 3600;
    return QString("%1 h %2 min %3 s").arg(seconds / 3600).arg(rest / 60).arg(rest % 60);
}

void CounterStrip::start(const QString &nom_user, const QString &prenom_user, int window_width) {
    close_question();
    // A name too long for the strip is cut with an ellipsis. No tooltip with
    // the whole name: tooltips take markup, and the name is the visitor's own text.
    const int room = std::max(window_width - 2 * side_margin, 0);
    user_name_->setText(
        user_name_->fontMetrics().elidedText(nom_user + ' ' + prenom_user, Qt::ElideRight, room));
    user_name_->adjustSize();
    centre(user_name_, window_width, name_top);

    centre(log_out_, window_width, button_top);

    counter_->setText(counter_text(0));
    counter_->adjustSize();
    centre(counter_, window_width, counter_top);

    // The notice's place below the button, two lines high, for when it is shown.
    notice_->clear();
    notice_->hide();
    notice_->setGeometry(side_margin, log_out_->geometry().bottom() + 1 + notice_gap, room,
                         2 * notice_->fontMetrics().lineSpacing());
}

void CounterStrip::start_without_name(int window_width) {
    start(QString(), QString(), window_width);
    user_name_->clear();
    centre(counter_, window_width, name_top);
}

void CounterStrip::show_seconds(std::uint32_t seconds, int window_width) {
    counter_->setText(counter_text(seconds));
    counter_->adjustSize();
    centre(counter_, window_width, counter_->y());
}

QString CounterStrip::shown_text() const {
    return counter_->text();
}

void CounterStrip::show_end_notice(int minutes_left) {
    const int minutes = std::max(minutes_left, 0);
    // No-break spaces keep the count with its unit and the colon with its word
    // when the notice wraps.
    notice_->setText(QString::fromUtf8("Fin de la session dans %1\u00a0%2\u00a0: enregistrez votre travail.")
                         .arg(minutes)
                         .arg(minutes < 2 ? "minute" : "minutes"));
    notice_->show();
}

QString CounterStrip::end_notice() const {
    return notice_->isHidden() ? QString() : notice_->text();
}

QString CounterStrip::end_question() {
    return QString::fromUtf8("Terminer la session maintenant\u00a0?");
}

// A box of its own, modal over the strip: one question at a time, and
// "Non", the default and the answer to Escape, keeps the session. Unlike the
// strip, the box takes the keyboard: the answer is typed.
void CounterStrip::ask_to_end() {
    if (question_) {
        question_->raise();
        question_->activateWindow();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QString::fromUtf8("Kiolan - Déconnexion"),
                                end_question(), QMessageBox::NoButton, this);
    box->setObjectName("Compteur_question_deconnexion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton *yes = box->addButton("&Oui", QMessageBox::YesRole);
    yes->setObjectName("Compteur_question_oui");
    QPushButton *no = box->addButton("&Non", QMessageBox::NoRole);
    no->setObjectName("Compteur_question_non");
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    connect(box, &QMessageBox::buttonClicked, this, [this, box, yes](QAbstractButton *button) {
        if (question_ != box)
            return;
        question_ = nullptr;
        if (button == yes && isVisible())
            emit log_out_requested();
        else
            emit end_declined();
    });
    // Closed by its title bar's button: no answer, the session goes on.
    connect(box, &QDialog::finished, this, [this, box] {
        if (question_ != box)
            return;
        question_ = nullptr;
        emit end_declined();
    });
    question_ = box;
    emit question_asked(end_question());
    box->open();
    box->activateWindow();
}

void CounterStrip::close_question() {
    if (QMessageBox *box = question_) {
        question_ = nullptr;
        box->close();
    }
}

void CounterStrip::hideEvent(QHideEvent *event) {
    // Not when the whole window is hidden for a moment (its frame changing).
    if (!event->spontaneous() && isHidden())
        close_question();
    QFrame::hideEvent(event);
}
