/*
 * Builds the visit survey as sixteen checkboxes and two buttons, placed by hand at design
 * coordinates that scale_ turns into screen pixels. The constructor creates every widget, chains
 * the tab order through survey_order and ties the two group-opening boxes to layout_survey.
 * layout_survey recomputes the places from whether "Emploi" and "Internet" are ticked. set_scale
 * refits fonts and buttons before running the same layout. take_ticked_purposes reads and clears
 * the captions in survey_order.
 */
#include "client/sessions/SurveyScreen.h"

#include "client/frame/ScreenControls.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <iterator>

namespace {

// Vertical places are in design pixels, one row_height per box, and pass through scale_ only when
// applied.
constexpr int row_height = 32;
constexpr int main_left = 108;
constexpr int group_left = 132;
constexpr int office_top = 140;
// 140 + 32 = 172, the row right below "Bureautique".
constexpr int employment_top = office_top + row_height;
constexpr QPoint title_place{68, 108};
constexpr int title_pixels = 16;
constexpr int body_pixels = 14;
// Below the lowest place "Autres" can take (top 620).
constexpr QRect validate_place{main_left, 660, 121, 33};
constexpr QRect back_place{main_left + 137, 660, 121, 33};

// Object name and UTF-8 caption of one finer purpose; the caption is what take_ticked_purposes
// records.
struct Purpose {
    const char *name;
    const char *caption;
};

constexpr Purpose employment_purposes[] = {
    {"CheckBox1", "Consultation/actualisation du dossier de demandeur d'emploi"},
    {"CheckBox2", "Recherche d'information"},
    {"CheckBox3", "CV, Lettre de motivation"},
    {"CheckBox4", "Recherches et consultations d'offres, candidature"},
    {"CheckBox5", "Démarches de création ou reprise d'entreprise"},
    {"CheckBox6", "Suivi de candidatures"},
    {"CheckBox7", "Démarches professionnelles (déclarations sociale...)"},
};

constexpr Purpose internet_purposes[] = {
    {"CheckBox8", "Vie quotidienne, loisirs, sport, vacances"},
    {"CheckBox9", "Enseignement, formation, métier"},
    {"CheckBox10", "E-administration"},
    {"CheckBox11", "E-commerce"},
    {"CheckBox12", "Services numériques scolaires"},
};

// These counts, 7 and 5, index employment_group_ and internet_group_ directly, so a table longer
// than its array would run past it.
constexpr int employment_rows = static_cast<int>(std::size(employment_purposes));
constexpr int internet_rows = static_cast<int>(std::size(internet_purposes));

// "Internet" as it stands below the open employment group. The Internet
// group keeps the rows below that place while it is hidden, whatever the
// employment group does.
constexpr int internet_top_below_employment = employment_top + row_height * (1 + employment_rows);

} // namespace

SurveyScreen::SurveyScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Renseignement");
    setFrameShape(QFrame::NoFrame);

    title_ = new QLabel("Renseignement :", this);
    title_->setObjectName("Label_Renseignement");
    QFont title_font = title_->font();
    title_font.setBold(true);
    title_->setFont(title_font);

    office_ = make_box("CheckBox_Bureautique", "Bureautique", main_left);
    employment_ = make_box("CheckBox_Emploi", "Emploi", main_left);
    // Each finer box is indented to group_left; its vertical place is set only by layout_survey.
    for (int k = 0; k < employment_rows; ++k)
        employment_group_[k] =
            make_box(employment_purposes[k].name, employment_purposes[k].caption, group_left);
    internet_ = make_box("CheckBox_Internet", "Internet", main_left);
    for (int k = 0; k < internet_rows; ++k)
        internet_group_[k] = make_box(internet_purposes[k].name, internet_purposes[k].caption, group_left);
    others_ = make_box("CheckBox_Autres", "Autres", main_left);

    validate_ = make_button(this, "Bouton_valider", "Valider", validate_place);
    back_ = make_button(this, "Bouton_retour", "Retour", back_place);
    set_fonts();

    // Focus follows survey_order, the order purposes are recorded in, and then goes to "Valider"
    // and "Retour".
    QWidget *previous = nullptr;
    for (QWidget *next : survey_order()) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, validate_);
    setTabOrder(validate_, back_);

    // clicked fires on user toggles but not on setChecked, so show_survey has to call
    // layout_survey itself.
    connect(employment_, &QCheckBox::clicked, this, &SurveyScreen::layout_survey);
    connect(internet_, &QCheckBox::clicked, this, &SurveyScreen::layout_survey);
    connect(validate_, &QPushButton::clicked, this, &SurveyScreen::validated);
    connect(back_, &QPushButton::clicked, this, &SurveyScreen::returned);

    show_survey();
}

QCheckBox *SurveyScreen::make_box(const char *name, const char *caption, int left) {
    auto *box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(name);
    // Only the unscaled x matters here; every box is moved again through scale_ before it is
    // shown.
    box->move(left, 0);
    return box;
}

std::array<QCheckBox *, 16> SurveyScreen::survey_order() const {
    const auto &e = employment_group_;
    const auto &i = internet_group_;
    return {office_, employment_, e[0], e[1], e[2], e[3], e[4], e[5],
            e[6],    internet_,   i[0], i[1], i[2], i[3], i[4], others_};
}

void SurveyScreen::show_survey() {
    // Unticking the group boxes too keeps a hidden, still-ticked purpose from reaching the next
    // take_ticked_purposes.
    for (QCheckBox *box : survey_order())
        box->setChecked(false);
    // Only the main boxes are shown here; whether the groups are visible is left to layout_survey.
    for (QCheckBox *box : {office_, employment_, internet_, others_})
        box->show();
    title_->move(scale_(title_place));
    office_->move(scale_(QPoint(main_left, office_top)));
    employment_->move(scale_(QPoint(main_left, employment_top)));
    // With both main boxes unticked this hides the groups and puts
    // "Internet" and "Autres" in the rows right below "Emploi".
    layout_survey();
}

void SurveyScreen::layout_survey() {
    const bool employment_open = employment_->isChecked();
    const bool internet_open = internet_->isChecked();

    // The employment group keeps its rows below "Emploi", shown or not; what
    // follows it moves down by its rows while it is open.
    for (int k = 0; k < employment_rows; ++k) {
        employment_group_[k]->move(scale_(QPoint(group_left, employment_top + row_height * (1 + k))));
        employment_group_[k]->setVisible(employment_open);
    }
    // Example: with "Emploi" open, "Internet" sits at 172 + 32 × 8 = 428; with it closed, at 172 +
    // 32 = 204.
    const int internet_top = employment_top + row_height * (1 + (employment_open ? employment_rows : 0));
    internet_->move(scale_(QPoint(main_left, internet_top)));

    // A hidden Internet group is parked below 428 rather than below the current "Internet" row, so
    // its place does not depend on "Emploi".
    const int internet_group_top = internet_open ? internet_top : internet_top_below_employment;
    for (int k = 0; k < internet_rows; ++k) {
        internet_group_[k]->move(scale_(QPoint(group_left, internet_group_top + row_height * (1 + k))));
        internet_group_[k]->setVisible(internet_open);
    }
    // Lowest case: "Internet" at 428 with its 5 rows open puts "Autres" at 428 + 32 × 6 = 620,
    // above the buttons at 660.
    others_->move(
        scale_(QPoint(main_left, internet_top + row_height * (1 + (internet_open ? internet_rows : 0)))));
}

QStringList SurveyScreen::take_ticked_purposes() {
    QStringList purposes;
    // Hidden boxes are read too, so a purpose ticked before its group was closed is still
    // recorded.
    for (QCheckBox *box : survey_order()) {
        if (!box->isChecked())
            continue;
        purposes << box->text();
        box->setChecked(false);
    }
    return purposes;
}

void SurveyScreen::set_scale(const widgets::ScreenScale &scale, QSize screen) {
    // fitted may lower the scale so that the 720×728 design fits the screen. Fonts are set first
    // so adjustSize sizes the boxes before they are moved.
    scale_ = scale.fitted(design_room, screen);
    set_fonts();
    place_buttons();
    // Every box and the title where the survey's state puts them.
    title_->move(scale_(title_place));
    office_->move(scale_(QPoint(main_left, office_top)));
    employment_->move(scale_(QPoint(main_left, employment_top)));
    layout_survey();
}

void SurveyScreen::set_fonts() {
    QFont body = font();
    body.setPixelSize(scale_.font_pixels(body_pixels));
    setFont(body);
    // The title keeps its bold font and only takes the scaled pixel size.
    title_->setFont(scale_.font(title_->font(), title_pixels));
    title_->adjustSize();
    for (QCheckBox *box : survey_order())
        box->adjustSize();
}

void SurveyScreen::place_buttons() {
    // Each button is laid out from its design rectangle, both position and size, at the current
    // scale.
    for (const auto &[button, place] : {std::pair{validate_, validate_place}, std::pair{back_, back_place}})
        button->setGeometry(scale_(place));
}

void SurveyScreen::keyPressEvent(QKeyEvent *event) {
    // When escape_clicks does not take the key, the frame's default handling runs.
    if (!escape_clicks(*event, back_))
        QFrame::keyPressEvent(event);
}

void SurveyScreen::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    office_->setFocus(Qt::OtherFocusReason);
}

void SurveyScreen::set_waiting(bool waiting) {
    validate_->setEnabled(!waiting);
    back_->setEnabled(!waiting);
}
