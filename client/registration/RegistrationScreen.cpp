#include "client/registration/RegistrationScreen.h"

#include "client/plans/PlanCatalogue.h"
#include "client/registration/RegistrationTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <span>

namespace {

struct Choice {
    const char *name;
    const char *caption;
};

constexpr Choice civilites[] = {{"Inscription_radio_homme", "Monsieur"},
                                {"Inscription_radio_femme", "Madame"}};

// In the order the stored codes follow.
constexpr Choice categories[] = {
    {"Inscription_radio_eleve", "Élève"},
    {"Inscription_radio_collegien", "Collégien"},
    {"Inscription_radio_lyceen", "Lycéen"},
    {"Inscription_radio_etudiant", "Étudiant"},
    {"Inscription_radio_demandeur", "Demandeur d'emploi"},
    {"Inscription_radio_agriculteur", "Agriculteur exploitant"},
    {"Inscription_radio_artisant", "Artisant-commerçant-chef d'entreprise"},
    {"Inscription_radio_cadre", "Cadres et professions libérales"},
    {"Inscription_radio_profinter", "Profession intermédiaire"},
    {"Inscription_radio_employe", "Employé"},
    {"Inscription_radio_ouvrier", "Ouvrier"},
    {"Inscription_radio_retraite", "Retraité"},
};

constexpr Choice equipements[] = {
    {"Inscription_radio_aucun", "Aucun équipement"},
    {"Inscription_radio_ordinateur", "Ordinateur seul"},
    {"Inscription_radio_internet", "Ordinateur et Internet"},
};

constexpr Choice utilisations[] = {
    {"Inscription_radio_aucunlieu", "Aucun"},
    {"Inscription_radio_maison", "A la maison"},
    {"Inscription_radio_bureau", "Au bureau ou à l'école"},
    {"Inscription_radio_maison_bureau", "A la maison et au bureau ou à l'école"},
};

constexpr Choice connaissances[] = {
    {"Inscription_radio_debutant", "Débutant"},
    {"Inscription_radio_Intermediaire", "Intermédiaire"},
    {"Inscription_radio_confirme", "Confirmé"},
};

constexpr const char *months[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                  "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

constexpr const char *plan_headings[] = {"Numéro du forfait",
                                         "Type du forfait",
                                         "Nom du forfait",
                                         "Critère d'adhésion",
                                         "Temps d'affectation",
                                         "Nombre d'atelier",
                                         "Prix"};

constexpr int plan_columns = static_cast<int>(std::size(plan_headings));
constexpr int left = 40;
constexpr int caption_height = 20; // a caption stands this far above its field
constexpr int field_height = 24;
constexpr int radio_height = 22;
constexpr int panel_width = 940;
constexpr int plan_section_top = 830;
// The form's text, and the caption of its plan grid's cells.
constexpr int body_pixels = 13;
constexpr int grid_column_width = 120;
constexpr int grid_row_height = 20;
constexpr QSize button_size{121, 33};
constexpr int button_margin = 24;
// Room kept around the focused control when it scrolls into view.
constexpr int focus_room = 12;

QLabel *add_label(QWidget *parent, const QString &name, const QString &text, QPoint at) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

QPoint caption_place(const QRect &field) {
    return field.topLeft() - QPoint(0, caption_height);
}

// A line edit with its caption above it, as a labelled edit shows it; the
// caption carries the edit's name followed by "_label".
QLineEdit *add_labelled_edit(QWidget *parent, const char *name, const QString &caption, QRect field,
                             int max_length = 0) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(field);
    if (max_length > 0)
        edit->setMaxLength(max_length);
    add_label(parent, QString(name) + "_label", caption, caption_place(field))->setBuddy(edit);
    return edit;
}

QLabel *caption_of(const QLineEdit *edit) {
    return edit->parentWidget()->findChild<QLabel *>(edit->objectName() + "_label");
}

// Letters become capitals as they are typed or set.
void force_capitals(QLineEdit *edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        QString capitals = text;
        for (QChar &c : capitals)
            c = c.toUpper();
        if (capitals == text)
            return;
        const int cursor = edit->cursorPosition();
        edit->setText(capitals);
        edit->setCursorPosition(cursor);
    });
}

QComboBox *add_list(QWidget *parent, const char *name, QRect geometry) {
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    // Tens of thousands of cities: the items are plain texts set at once, and
    // the box neither measures every item nor lays each out apart.
    list->setModel(new QStringListModel(list));
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *view = qobject_cast<QListView *>(list->view()))
        view->setUniformItemSizes(true);
    return list;
}

// The items of a list as it opens: none selected.
void set_items(QComboBox *list, const QStringList &items) {
    static_cast<QStringListModel *>(list->model())->setStringList(items);
    list->setCurrentIndex(-1);
}

QStringList texts_of(std::span<const char *const> texts) {
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// A borderless panel holding one group of radio buttons in rows of columns, so
// that checking a button unchecks only the others of its group.
std::vector<QRadioButton *> add_radio_panel(QWidget *parent, const char *name,
                                            std::span<const Choice> choices, QPoint at, int columns) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    const int rows = (static_cast<int>(choices.size()) + columns - 1) / columns;
    panel->setGeometry(at.x(), at.y(), panel_width, rows * radio_height);
    const int column_width = panel_width / columns;
    std::vector<QRadioButton *> buttons;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(choices[i].caption), panel);
        button->setObjectName(choices[i].name);
        button->setGeometry(i % columns * column_width, i / columns * radio_height,
                            std::min(button->sizeHint().width(), column_width - 8), radio_height);
        buttons.push_back(button);
    }
    return buttons;
}

int checked_position(const std::vector<QRadioButton *> &group) {
    for (int i = 0; i < static_cast<int>(group.size()); ++i)
        if (group[i]->isChecked())
            return i;
    return -1;
}

void set_cell(QTableWidget *grid, int row, int column, const QString &text) {
    if (!grid->item(row, column))
        grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setText(text);
}

QPushButton *make_button(const char *name, const QString &caption) {
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setMinimumSize(button_size);
    return button;
}

} // namespace

RegistrationScreen::RegistrationScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Inscription");

    scroll_ = new QScrollArea;
    scroll_->setObjectName("ScrollBox1");
    scroll_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    scroll_->setWidgetResizable(false);
    // Tab goes from field to field, scrolling each into view; the area itself is no stop.
    scroll_->setFocusPolicy(Qt::NoFocus);
    area_ = new QWidget;
    area_->setObjectName("ScrollBox1_area");
    QFont body = area_->font();
    body.setPixelSize(body_pixels);
    area_->setFont(body);
    area_->resize(scroll_width, scroll_height_without_plans);
    build_identity(area_);
    build_city_and_contact(area_);
    build_questions(area_);
    build_plan_section(area_);
    scroll_->setWidget(area_);
    scroll_->setMaximumWidth(scroll_width + 2 * scroll_->frameWidth() +
                             scroll_->verticalScrollBar()->sizeHint().width());

    validate_ = make_button("Bouton_valider_inscription", "Valider");
    back_ = make_button("Bouton_retour_inscription", "Retour");
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(validate_);
    buttons->addWidget(back_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, button_margin, button_margin);
    layout->setSpacing(button_margin);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);
    layout->addStretch();

    set_tab_order();
    name_lists();
    // The control that takes the focus scrolls wholly into view, wherever the
    // focus comes from (the scroll area alone would show a grid's current cell only).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !area_->isAncestorOf(now))
            return;
        const QRect place(now->mapTo(area_, QPoint(0, 0)), now->size());
        scroll_->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + focus_room,
                               place.height() / 2 + focus_room);
    });
    design_.record(area_);
    connect(villes_, &QComboBox::activated, this, &RegistrationScreen::show_other_city_fields);
    connect(plans_, &QComboBox::activated, this, &RegistrationScreen::choose_plan);
    connect(validate_, &QPushButton::clicked, this, &RegistrationScreen::validate_requested);
    connect(back_, &QPushButton::clicked, this, &RegistrationScreen::return_requested);
}

void RegistrationScreen::build_identity(QWidget *area) {
    QLabel *title = add_label(area, "Label_Inscription", "Inscription :", {20, 12});
    QFont title_font = title->font();
    title_font.setPixelSize(20);
    title_font.setBold(true);
    title->setFont(title_font);
    title->adjustSize();

    nom_ = add_labelled_edit(area, "Inscription_Nom", "Nom :", {left, 70, 260, field_height});
    prenom_ = add_labelled_edit(area, "Inscription_Prenom", "Prenom :", {330, 70, 260, field_height});
    force_capitals(nom_);
    force_capitals(prenom_);

    add_label(area, "Inscription_label_civilite", "Civilité :", {left, 108});
    civilite_ = add_radio_panel(area, "Inscription_Panel_Civilite", civilites, {left, 126}, 4);

    add_label(area, "Inscription_label_naissance", "Date de naissance :", {left, 162});
    const QRect day{left, 204, 70, field_height}, month{130, 204, 130, field_height};
    add_label(area, "Inscription_Label_Jour", "Jour :", caption_place(day));
    jour_ = add_list(area, "Inscription_ComboBox_jour", day);
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QString("%1").arg(d, 2, 10, QChar('0'));
    set_items(jour_, days);
    add_label(area, "Inscription_Label_Mois", "Mois :", caption_place(month));
    mois_ = add_list(area, "Inscription_ComboBox_mois", month);
    set_items(mois_, texts_of(months));
    annee_ = add_labelled_edit(area, "Inscription_annee", "Année :", {280, 204, 70, field_height}, 4);
}

void RegistrationScreen::build_city_and_contact(QWidget *area) {
    const QRect city{left, 262, 320, field_height};
    add_label(area, "Label_ville", "Ville :", caption_place(city));
    villes_ = add_list(area, "Inscription_ComboBox_ville", city);
    villes_->setMaxVisibleItems(20);

    code_postal_ = add_labelled_edit(area, "Inscription_Code_postal",
                                     "Code postal :", {left, 316, 100, field_height}, 5);
    autre_ville_ = add_labelled_edit(area, "Inscription_ville", "Ville :", {170, 316, 260, field_height});
    force_capitals(autre_ville_);
    pays_ = add_labelled_edit(area, "Inscription_pays", "Pays :", {460, 316, 200, field_height});
    for (QLineEdit *edit : {code_postal_, autre_ville_, pays_}) {
        other_city_controls_.push_back(edit);
        other_city_controls_.push_back(caption_of(edit));
    }

    const QRect address{left, 370, 560, 66};
    add_label(area, "Inscription_label_adresse", "Adresse :", caption_place(address));
    adresse_ = new QPlainTextEdit(area);
    adresse_->setObjectName("Inscription_richedit_adresse");
    adresse_->setGeometry(address);
    adresse_->setTabChangesFocus(true);

    tel_ = add_labelled_edit(area, "Inscription_tel", "Téléphone fixe :", {left, 472, 200, field_height});
    tel_port_ = add_labelled_edit(area, "Inscription_tel_port",
                                  "Téléphone portable :", {270, 472, 200, field_height});
    mail_ = add_labelled_edit(area, "Inscription_mail", "Adresse e-mail :", {500, 472, 300, field_height});
}

void RegistrationScreen::build_questions(QWidget *area) {
    add_label(area, "Inscription_label_csp", "Catégorie socio-professionnelle :", {left, 512});
    csp_ = add_radio_panel(area, "Inscription_Panel_Csp", categories, {left, 530}, 3);
    add_label(area, "Inscription_label_equipement", "Équipement personnel :", {left, 626});
    equipement_ = add_radio_panel(area, "Inscription_Panel_Equipement", equipements, {left, 644}, 3);
    add_label(area, "Inscription_label_utilisation", "Lieu d'utilisation d'internet :", {left, 680});
    utilisation_ = add_radio_panel(area, "Inscription_Panel_Utilisation", utilisations, {left, 698}, 2);
    add_label(area, "Inscription_label_connaissance", "Quel est votre niveau informatique ?", {left, 756});
    connaissance_ = add_radio_panel(area, "Inscription_Panel_Connaissance", connaissances, {left, 774}, 3);
}

void RegistrationScreen::build_plan_section(QWidget *area) {
    plan_prompt_ =
        add_label(area, "Label_choix_forfait", "Choisissez un forfait :", {left, plan_section_top});
    plans_ = add_list(area, "Liste_forfait", {left, plan_section_top + 20, 360, field_height});
    plans_->setEditable(true);
    plans_->setInsertPolicy(QComboBox::NoInsert);

    plan_grid_ = new QTableWidget(2, plan_columns, area);
    plan_grid_->setObjectName("Tableau_forfait");
    plan_grid_->horizontalHeader()->hide();
    plan_grid_->verticalHeader()->hide();
    plan_grid_->horizontalHeader()->setDefaultSectionSize(grid_column_width);
    plan_grid_->verticalHeader()->setDefaultSectionSize(grid_row_height);
    plan_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control; the arrows move between its cells.
    plan_grid_->setTabKeyNavigation(false);
    plan_grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plan_grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * plan_grid_->frameWidth();
    plan_grid_->setGeometry(left, plan_section_top + 56, plan_columns * grid_column_width + frame,
                            2 * grid_row_height + frame);

    price_caption_ = add_label(area, "Label_prix_total", "Prix total :", {left, plan_section_top + 124});
    price_ = add_label(area, "Label_prix_forfait", "0 €", {130, plan_section_top + 108});
    QFont price_font = price_->font();
    price_font.setPixelSize(35);
    price_->setFont(price_font);
    QPalette red = price_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    price_->setPalette(red);
    price_->adjustSize();
}

// What a screen reader says for the controls whose caption is not their label's buddy.
void RegistrationScreen::name_lists() {
    const std::pair<QWidget *, const char *> names[] = {
        {jour_, "Jour"},
        {mois_, "Mois"},
        {villes_, "Ville"},
        {adresse_, "Adresse"},
        {plans_, "Choisissez un forfait"},
        {plan_grid_, "Forfait choisi"},
    };
    for (const auto &[control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
}

void RegistrationScreen::set_tab_order() {
    std::vector<QWidget *> order{nom_, prenom_};
    order.insert(order.end(), civilite_.begin(), civilite_.end());
    for (QWidget *control :
         std::initializer_list<QWidget *>{jour_, mois_, annee_, villes_, code_postal_, autre_ville_, pays_,
                                          adresse_, tel_, tel_port_, mail_})
        order.push_back(control);
    for (const auto *group : {&csp_, &equipement_, &utilisation_, &connaissance_})
        order.insert(order.end(), group->begin(), group->end());
    for (QWidget *control : std::initializer_list<QWidget *>{plans_, plan_grid_, validate_, back_})
        order.push_back(control);
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void RegistrationScreen::open(const QStringList &cities, const QStringList &plans, bool plans_offered) {
    clear_form();
    set_items(villes_, cities);
    set_plan_section_visible(plans_offered);
    if (plans_offered) {
        set_items(plans_, plans);
        plans_->clearEditText();
        for (int column = 0; column < plan_columns; ++column)
            set_cell(plan_grid_, 0, column, QString::fromUtf8(plan_headings[column]));
    }
    for (QWidget *control : other_city_controls_)
        control->hide();
    scroll_->verticalScrollBar()->setValue(0);
    nom_->setFocus();
}

void RegistrationScreen::set_plan_section_visible(bool visible) {
    for (QWidget *control :
         std::initializer_list<QWidget *>{plan_prompt_, plans_, plan_grid_, price_caption_, price_})
        control->setVisible(visible);
    area_->resize(
        scale_(QSize(scroll_width, visible ? scroll_height_with_plans : scroll_height_without_plans)));
}

void RegistrationScreen::set_scale(const widgets::ScreenScale &scale, QSize screen) {
    // Larger text grows the whole form, so that no caption runs into the next.
    scale_ = widgets::ScreenScale(scale.factor() * scale.text_factor()).fitted(design_room, screen);
    design_.apply(scale_);
    for (QPushButton *button : {validate_, back_}) {
        button->setFont(scale_.font(button->font(), body_pixels));
        button->setMinimumSize(scale_(button_size));
    }
    layout()->setContentsMargins(0, 0, scale_(button_margin), scale_(button_margin));
    layout()->setSpacing(scale_(button_margin));
    plan_grid_->horizontalHeader()->setDefaultSectionSize(scale_(grid_column_width));
    plan_grid_->verticalHeader()->setDefaultSectionSize(scale_(grid_row_height));
    price_->adjustSize();
    set_plan_section_visible(plan_section_shown());
    scroll_->setMaximumWidth(area_->width() + 2 * scroll_->frameWidth() +
                             scroll_->verticalScrollBar()->sizeHint().width());
}

void RegistrationScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        back_->click();
    else
        QFrame::keyPressEvent(event);
}

void RegistrationScreen::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    if (!event->spontaneous())
        nom_->setFocus(Qt::OtherFocusReason);
}

void RegistrationScreen::show_other_city_fields(int index) {
    const bool other = index >= 0 && is_other_city(villes_->itemText(index));
    for (QWidget *control : other_city_controls_)
        control->setVisible(other);
}

void RegistrationScreen::choose_plan(int index) {
    if (index >= 0)
        emit plan_chosen(plans_->itemText(index));
}

void RegistrationScreen::show_plan(const QString &nom_forfait, const PlanDetails &details) {
    const QString price = QString("%1 €").arg(details.prix_forfait);
    const QString cells[plan_columns] = {QString::number(details.id_forfait),
                                         details.type_text,
                                         nom_forfait,
                                         details.critere,
                                         details.time_text,
                                         QString::number(details.workshop_count),
                                         price};
    for (int column = 0; column < plan_columns; ++column)
        set_cell(plan_grid_, 1, column, cells[column]);
    price_->setText(price);
    price_->adjustSize();
}

void RegistrationScreen::clear_form() {
    for (QLineEdit *edit : {nom_, prenom_, annee_, code_postal_, pays_, autre_ville_, tel_, tel_port_, mail_})
        edit->clear();
    adresse_->clear();
    for (QComboBox *list : {jour_, mois_, villes_})
        list->setCurrentIndex(-1);
    set_items(villes_, {});
    set_items(plans_, {});
    plans_->clearEditText();
    uncheck_all();
}

void RegistrationScreen::uncheck_all() {
    for (const auto *group : {&civilite_, &csp_, &equipement_, &utilisation_, &connaissance_})
        for (QRadioButton *button : *group) {
            // A button of an exclusive group cannot be unchecked by itself.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
}

void RegistrationScreen::empty_other_city_fields() {
    for (QLineEdit *edit : {autre_ville_, code_postal_, pays_})
        edit->clear();
}

void RegistrationScreen::set_waiting(bool waiting) {
    validate_->setEnabled(!waiting);
    back_->setEnabled(!waiting);
}

RegistrationForm RegistrationScreen::form() const {
    RegistrationForm f;
    f.nom = nom_->text();
    f.prenom = prenom_->text();
    f.civilite = checked_position(civilite_);
    f.jour = jour_->currentIndex();
    f.mois = mois_->currentIndex();
    f.annee = annee_->text();
    f.ville_index = villes_->currentIndex();
    f.ville = f.ville_index >= 0 ? villes_->itemText(f.ville_index) : QString();
    f.autre_ville = autre_ville_->text();
    f.code_postal = code_postal_->text();
    f.pays = pays_->text();
    const QString address = adresse_->toPlainText();
    if (!address.isEmpty())
        f.adresse_lines = address.split('\n');
    f.tel = tel_->text();
    f.tel_port = tel_port_->text();
    f.mail = mail_->text();
    f.csp = checked_position(csp_);
    f.equipement = checked_position(equipement_);
    f.utilisation = checked_position(utilisation_);
    f.connaissance = checked_position(connaissance_);
    const int plan = plans_->currentIndex();
    // Text typed into the plan box over a chosen plan leaves no plan selected.
    f.plan_selected = plan >= 0 && plans_->currentText() == plans_->itemText(plan);
    const QTableWidgetItem *id_cell = plan_grid_->item(1, 0);
    f.plan_cell = id_cell ? id_cell->text() : QString();
    return f;
}

bool RegistrationScreen::other_city_fields_shown() const {
    return !autre_ville_->isHidden();
}

bool RegistrationScreen::plan_section_shown() const {
    return !plans_->isHidden();
}

int RegistrationScreen::scroll_height() const {
    return area_->height();
}
