/*
 * Builds the registration form: widgets placed at fixed design positions on one area inside a
 * scroll area, with the "Valider" and "Retour" buttons in a column beside it. Registration drives
 * the screen through open, show_plan, clear_form, empty_other_city_fields and set_waiting, and
 * form() copies the widgets' state into a RegistrationForm when "Valider" is pressed. The radio
 * groups are built from the RegistrationChoices tables in order, so a checked position is the code
 * stored. design_ records the built area, set_scale applies a new scale to it, and the plan
 * section's visibility decides the area's height. Any focus change inside the area scrolls the
 * focused control into view.
 */
#include "client/registration/RegistrationScreen.h"

#include "client/frame/ScreenControls.h"
#include "client/plans/PlanCatalogue.h"
#include "client/registration/RegistrationChoices.h"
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

constexpr const char *plan_headings[] = {"Numéro du forfait",
                                         "Type du forfait",
                                         "Nom du forfait",
                                         "Critère d'adhésion",
                                         "Temps d'affectation",
                                         "Nombre d'ateliers",
                                         "Prix"};

// Seven columns, one for each heading; the grid, its width and show_plan's cells all follow this
// count.
constexpr int plan_columns = static_cast<int>(std::size(plan_headings));
constexpr int column_left = 40;    // the left edge of the form's first column
constexpr int caption_height = 20; // a caption stands this far above its field
constexpr int field_height = 24;
constexpr int radio_height = 22;
constexpr int panel_width = 940;
// Below the last radio panel, whose single row ends at 774 + 22 = 796.
constexpr int plan_section_top = 830;
// The form's text, and the caption of its plan grid's cells.
constexpr int body_pixels = 13;
constexpr int grid_column_width = 120;
constexpr int grid_row_height = 20;
// The minimum size of the side buttons, scaled again in set_scale.
constexpr QSize button_size{121, 33};
constexpr int button_margin = 24;
// Room kept around the focused control when it scrolls into view.
constexpr int focus_room = 12;

// adjustSize gives the label the size of its text, because nothing on the area is laid out by a
// layout.
QLabel *add_label(QWidget *parent, const QString &name, const QString &text, QPoint at) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

QPoint caption_place(const QRect &field) {
    // A field at y 70 gets its caption at y 50.
    return field.topLeft() - QPoint(0, caption_height);
}

// A line edit with its caption above it, as a labelled edit shows it.
QLineEdit *add_field(QWidget *parent, const char *name, const QString &caption, QRect field,
                     int max_length = 0) {
    QLineEdit *edit = make_labelled_edit(parent, name, caption, field, caption_place(field));
    // A max_length of 0 keeps Qt's default limit.
    if (max_length > 0)
        edit->setMaxLength(max_length);
    return edit;
}

// Letters become capitals as they are typed or set.
void force_capitals(QLineEdit *edit) {
    // The edit is the connection's context, so the connection ends when the edit is destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        QString capitals = text;
        for (QChar &c : capitals)
            c = c.toUpper();
        // setText below emits textChanged again, and this check ends that second call, which finds
        // the text already in capitals.
        if (capitals == text)
            return;
        // setText moves the cursor to the end, so a letter typed in the middle would send the
        // cursor away without this.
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
    // Every list given to set_items was made by add_list, so its model is the QStringListModel set
    // there.
    static_cast<QStringListModel *>(list->model())->setStringList(items);
    // Without this the first item would show as chosen; at -1 form() reads nothing selected.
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
                                            std::span<const RegistrationChoice> choices, QPoint at,
                                            int columns) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // Rounds up: 12 categories in 3 columns make 4 rows, 4 places in 2 columns make 2, and 2 sexes
    // in 4 columns make 1.
    const int rows = (static_cast<int>(choices.size()) + columns - 1) / columns;
    panel->setGeometry(at.x(), at.y(), panel_width, rows * radio_height);
    // With 3 columns each is 940 / 3 = 313 pixels wide.
    const int column_width = panel_width / columns;
    std::vector<QRadioButton *> buttons;
    for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(choices[i].caption), panel);
        button->setObjectName(choices[i].name);
        // Buttons fill the rows from the left: with 3 columns, button 4 sits in column 1 of row 1,
        // at x 313 and y 22. Its width stays 8 pixels short of the column so that neighbours never
        // overlap.
        button->setGeometry(i % columns * column_width, i / columns * radio_height,
                            std::min(button->sizeHint().width(), column_width - 8), radio_height);
        buttons.push_back(button);
    }
    return buttons;
}

// -1 when no button of the group is checked, which form() passes on as is.
int checked_position(const std::vector<QRadioButton *> &group) {
    for (int i = 0; i < static_cast<int>(group.size()); ++i)
        if (group[i]->isChecked())
            return i;
    return -1;
}

void set_cell(QTableWidget *grid, int row, int column, const QString &text) {
    // A QTableWidget cell has no item until one is set, so the first write creates it.
    if (!grid->item(row, column))
        grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setText(text);
}

// A button of the column beside the form, placed by its layout.
QPushButton *make_side_button(const char *name, const QString &caption) {
    // The button has no parent yet; the layout it is added to gives it one.
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setMinimumSize(button_size);
    return button;
}

} // namespace

RegistrationScreen::RegistrationScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Inscription");

    // The area keeps its own design size instead of following the scroll area's, and the scroll
    // area scrolls over it.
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
    // The height without plans until open or set_scale resizes the area for the plan section.
    area_->resize(scroll_width, scroll_height_without_plans);
    build_identity(area_);
    build_city_and_contact(area_);
    build_questions(area_);
    build_plan_section(area_);
    scroll_->setWidget(area_);
    // The scroll area is never wider than the area, its two frame edges and a vertical scroll bar,
    // so it shows no horizontal scroll bar and leaves no empty strip.
    scroll_->setMaximumWidth(scroll_width + 2 * scroll_->frameWidth() +
                             scroll_->verticalScrollBar()->sizeHint().width());

    validate_ = make_side_button("Bouton_valider_inscription", "Valider");
    back_ = make_side_button("Bouton_retour_inscription", "Retour");
    // The stretch before the buttons pushes them to the bottom of their column.
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(validate_);
    buttons->addWidget(back_);
    // The scroll area takes the spare width first, and the last stretch keeps the buttons beside
    // it rather than at the window's edge.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, button_margin, button_margin);
    layout->setSpacing(button_margin);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);
    layout->addStretch();

    // The tab order is set only once every control exists.
    set_tab_order();
    name_lists();
    // The control that takes the focus scrolls wholly into view, wherever the
    // focus comes from (the scroll area alone would show a grid's current cell only).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus moving to a control outside the area, such as the side buttons, leaves the scroll
        // position alone.
        if (!now || !area_->isAncestorOf(now))
            return;
        const QRect place(now->mapTo(area_, QPoint(0, 0)), now->size());
        // The margins are half the control's size plus focus_room, so the whole control and 12
        // pixels around it show; a 24-pixel field gets a vertical margin of 24.
        scroll_->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + focus_room,
                               place.height() / 2 + focus_room);
    });
    // Recorded once the whole area is built, so that set_scale can apply a scale to every control
    // on it.
    design_.record(area_);
    // activated comes only from the visitor's choice, so clearing or filling the lists in code
    // shows no other-city field and sends no plan.
    connect(cities_, &QComboBox::activated, this, &RegistrationScreen::show_other_city_fields);
    connect(plans_, &QComboBox::activated, this, &RegistrationScreen::choose_plan);
    connect(validate_, &QPushButton::clicked, this, &RegistrationScreen::validate_requested);
    connect(back_, &QPushButton::clicked, this, &RegistrationScreen::return_requested);
}

void RegistrationScreen::build_identity(QWidget *area) {
    QLabel *title = add_label(area, "Label_Inscription", "Inscription :", {20, 12});
    set_font_pixels(title, 20, true);
    // Sized again because add_label measured the title with the default font.
    title->adjustSize();

    name_ = add_field(area, "Inscription_Nom", "Nom :", {column_left, 70, 260, field_height});
    first_name_ = add_field(area, "Inscription_Prenom", "Prénom :", {330, 70, 260, field_height});
    force_capitals(name_);
    force_capitals(first_name_);

    add_label(area, "Inscription_label_civilite", "Civilité :", {column_left, 108});
    // Four columns for two buttons keep both on one row, each column 235 pixels wide.
    sex_group_ = add_radio_panel(area, "Inscription_Panel_Civilite", sex_choices(), {column_left, 126}, 4);

    add_label(area, "Inscription_label_naissance", "Date de naissance :", {column_left, 162});
    // Each rectangle places both the list and its caption.
    const QRect day{column_left, 204, 70, field_height}, month{130, 204, 130, field_height};
    add_label(area, "Inscription_Label_Jour", "Jour :", caption_place(day));
    day_ = add_list(area, "Inscription_ComboBox_jour", day);
    QStringList days;
    // "01" to "31", so a day index plus one is the day of the month.
    for (int d = 1; d <= 31; ++d)
        days << QString("%1").arg(d, 2, 10, QChar('0'));
    set_items(day_, days);
    add_label(area, "Inscription_Label_Mois", "Mois :", caption_place(month));
    month_ = add_list(area, "Inscription_ComboBox_mois", month);
    set_items(month_, texts_of(month_names()));
    // At most four digits.
    year_ = add_field(area, "Inscription_annee", "Année :", {280, 204, 70, field_height}, 4);
}

void RegistrationScreen::build_city_and_contact(QWidget *area) {
    const QRect city{column_left, 262, 320, field_height};
    add_label(area, "Label_ville", "Ville :", caption_place(city));
    cities_ = add_list(area, "Inscription_ComboBox_ville", city);
    cities_->setMaxVisibleItems(20);

    postcode_ =
        add_field(area, "Inscription_Code_postal", "Code postal :", {column_left, 316, 100, field_height}, 5);
    other_city_ = add_field(area, "Inscription_ville", "Ville :", {170, 316, 260, field_height});
    force_capitals(other_city_);
    country_ = add_field(area, "Inscription_pays", "Pays :", {460, 316, 200, field_height});
    // Each edit and its caption go into the list together, so that the six controls show and hide
    // as one.
    for (QLineEdit *edit : {postcode_, other_city_, country_}) {
        other_city_controls_.push_back(edit);
        other_city_controls_.push_back(caption_of(edit));
    }

    const QRect address{column_left, 370, 560, 66};
    add_label(area, "Inscription_label_adresse", "Adresse :", caption_place(address));
    address_ = new QPlainTextEdit(area);
    address_->setObjectName("Inscription_richedit_adresse");
    address_->setGeometry(address);
    // Tab leaves the address for the next field instead of typing a tab.
    address_->setTabChangesFocus(true);

    phone_ = add_field(area, "Inscription_tel", "Téléphone fixe :", {column_left, 472, 200, field_height});
    mobile_ = add_field(area, "Inscription_tel_port", "Téléphone portable :", {270, 472, 200, field_height});
    email_ = add_field(area, "Inscription_mail", "Adresse e-mail :", {500, 472, 300, field_height});
}

void RegistrationScreen::build_questions(QWidget *area) {
    add_label(area, "Inscription_label_csp", "Catégorie socio-professionnelle :", {column_left, 512});
    // Three columns of twelve buttons fill four rows, from 530 to 618, just above the equipment
    // caption at 626.
    category_group_ =
        add_radio_panel(area, "Inscription_Panel_Csp", category_choices(), {column_left, 530}, 3);
    add_label(area, "Inscription_label_equipement", "Équipement personnel :", {column_left, 626});
    equipment_group_ =
        add_radio_panel(area, "Inscription_Panel_Equipement", equipment_choices(), {column_left, 644}, 3);
    add_label(area, "Inscription_label_utilisation", "Lieu d'utilisation d'internet :", {column_left, 680});
    place_of_use_group_ =
        add_radio_panel(area, "Inscription_Panel_Utilisation", place_of_use_choices(), {column_left, 698}, 2);
    add_label(area, "Inscription_label_connaissance", "Quel est votre niveau informatique ?",
              {column_left, 756});
    level_group_ =
        add_radio_panel(area, "Inscription_Panel_Connaissance", level_choices(), {column_left, 774}, 3);
}

void RegistrationScreen::build_plan_section(QWidget *area) {
    plan_prompt_ =
        add_label(area, "Label_choix_forfait", "Choisissez un forfait :", {column_left, plan_section_top});
    plans_ = add_list(area, "Liste_forfait", {column_left, plan_section_top + 20, 360, field_height});
    // Editable so that a plan can be typed to find it; NoInsert keeps typed text out of the list,
    // and form() then finds no plan selected.
    plans_->setEditable(true);
    plans_->setInsertPolicy(QComboBox::NoInsert);

    // Row 0 holds the headings and row 1 the chosen plan.
    plan_grid_ = new QTableWidget(2, plan_columns, area);
    plan_grid_->setObjectName("Tableau_forfait");
    // The headers are hidden because the headings are written as cells of row 0.
    plan_grid_->horizontalHeader()->hide();
    plan_grid_->verticalHeader()->hide();
    plan_grid_->horizontalHeader()->setDefaultSectionSize(grid_column_width);
    plan_grid_->verticalHeader()->setDefaultSectionSize(grid_row_height);
    plan_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control; the arrows move between its cells.
    plan_grid_->setTabKeyNavigation(false);
    // With no scroll bars and a size of exactly seven columns and two rows plus the frame, every
    // cell shows at once.
    plan_grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plan_grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * plan_grid_->frameWidth();
    plan_grid_->setGeometry(column_left, plan_section_top + 56, plan_columns * grid_column_width + frame,
                            2 * grid_row_height + frame);

    price_caption_ =
        add_label(area, "Label_prix_total", "Prix total :", {column_left, plan_section_top + 124});
    // The price stands 16 pixels above its caption's top because of its larger font.
    price_ = add_label(area, "Label_prix_forfait", "0 €", {130, plan_section_top + 108});
    set_font_pixels(price_, 35);
    set_text_colour(price_, Qt::red);
    price_->adjustSize();
}

// What a screen reader says for the controls whose caption is not their label's buddy.
void RegistrationScreen::name_lists() {
    // These controls get no name from a caption's buddy, so they are named here.
    const std::pair<QWidget *, const char *> names[] = {
        {day_, "Jour"},
        {month_, "Mois"},
        {cities_, "Ville"},
        {address_, "Adresse"},
        {plans_, "Choisissez un forfait"},
        {plan_grid_, "Forfait choisi"},
    };
    for (const auto &[control, name] : names)
        control->setAccessibleName(QString::fromUtf8(name));
}

void RegistrationScreen::set_tab_order() {
    // The order follows the form from top to bottom, with every radio button its own stop.
    std::vector<QWidget *> order{name_, first_name_};
    order.insert(order.end(), sex_group_.begin(), sex_group_.end());
    for (QWidget *control :
         std::initializer_list<QWidget *>{day_, month_, year_, cities_, postcode_, other_city_, country_,
                                          address_, phone_, mobile_, email_})
        order.push_back(control);
    for (const auto *group : {&category_group_, &equipment_group_, &place_of_use_group_, &level_group_})
        order.insert(order.end(), group->begin(), group->end());
    for (QWidget *control : std::initializer_list<QWidget *>{plans_, plan_grid_, validate_, back_})
        order.push_back(control);
    // Each control is chained to the one before it.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void RegistrationScreen::open(const QStringList &cities, const QStringList &plans, bool plans_offered) {
    // Everything is emptied first, so nothing of an earlier visitor remains.
    clear_form();
    set_items(cities_, cities);
    set_plan_section_visible(plans_offered);
    if (plans_offered) {
        set_items(plans_, plans);
        // The editable box shows no text, so no plan appears chosen and form() reads none.
        plans_->clearEditText();
        // The headings are written on every opening that shows plans.
        for (int column = 0; column < plan_columns; ++column)
            set_cell(plan_grid_, 0, column, QString::fromUtf8(plan_headings[column]));
    }
    // The other-city fields stay hidden until a city that is_other_city accepts is chosen.
    for (QWidget *control : other_city_controls_)
        control->hide();
    // Each opening starts at the top of the form, with the name field focused.
    scroll_->verticalScrollBar()->setValue(0);
    name_->setFocus();
}

void RegistrationScreen::set_plan_section_visible(bool visible) {
    for (QWidget *control :
         std::initializer_list<QWidget *>{plan_prompt_, plans_, plan_grid_, price_caption_, price_})
        control->setVisible(visible);
    // The area is resized through the current scale, with the design height for the section shown
    // or hidden.
    area_->resize(
        scale_(QSize(scroll_width, visible ? scroll_height_with_plans : scroll_height_without_plans)));
}

void RegistrationScreen::set_scale(const widgets::ScreenScale &scale, QSize screen) {
    // Larger text grows the whole form, so that no caption runs into the next.
    scale_ = widgets::ScreenScale(scale.factor() * scale.text_factor()).fitted(design_room, screen);
    design_.apply(scale_);
    for (QPushButton *button : {validate_, back_}) {
        // The side buttons are outside the area, so they are scaled apart from design_.
        button->setFont(scale_.font(button->font(), body_pixels));
        button->setMinimumSize(scale_(button_size));
    }
    layout()->setContentsMargins(0, 0, scale_(button_margin), scale_(button_margin));
    layout()->setSpacing(scale_(button_margin));
    plan_grid_->horizontalHeader()->setDefaultSectionSize(scale_(grid_column_width));
    plan_grid_->verticalHeader()->setDefaultSectionSize(scale_(grid_row_height));
    price_->adjustSize();
    // Applied again with the section as shown, so the area's height gets the new scale.
    set_plan_section_visible(plan_section_shown());
    // The same width limit as in the constructor, from the area's scaled width.
    scroll_->setMaximumWidth(area_->width() + 2 * scroll_->frameWidth() +
                             scroll_->verticalScrollBar()->sizeHint().width());
}

void RegistrationScreen::keyPressEvent(QKeyEvent *event) {
    // A key that escape_clicks does not take, given the "Retour" button, goes on to QFrame.
    if (!escape_clicks(*event, back_))
        QFrame::keyPressEvent(event);
}

void RegistrationScreen::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    // A spontaneous show comes from the window system, for example a window restored; only the
    // program's own showing moves the focus back to the name.
    if (!event->spontaneous())
        name_->setFocus(Qt::OtherFocusReason);
}

void RegistrationScreen::show_other_city_fields(int index) {
    // -1, no city selected, never shows the other-city fields.
    const bool other = index >= 0 && is_other_city(cities_->itemText(index));
    for (QWidget *control : other_city_controls_)
        control->setVisible(other);
}

void RegistrationScreen::choose_plan(int index) {
    // -1 sends nothing; otherwise the plan's name goes out, to be looked up.
    if (index >= 0)
        emit plan_chosen(plans_->itemText(index));
}

void RegistrationScreen::show_plan(const QString &nom_forfait, const PlanDetails &details) {
    // The same text fills the grid's price cell and the large price label.
    const QString price = QString("%1 €").arg(details.prix_forfait);
    // In the column order of plan_headings; the id lands in column 0, where form() reads it.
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
    // Every line edit of the form is emptied, including the three other-city fields.
    for (QLineEdit *edit :
         {name_, first_name_, year_, postcode_, country_, other_city_, phone_, mobile_, email_})
        edit->clear();
    address_->clear();
    for (QComboBox *list : {day_, month_, cities_})
        list->setCurrentIndex(-1);
    // The city list is emptied too, so it is filled afresh on each opening.
    set_items(cities_, {});
    set_items(plans_, {});
    // Clears any text typed into the editable plan box.
    plans_->clearEditText();
    uncheck_all();
}

void RegistrationScreen::uncheck_all() {
    for (const auto *group :
         {&sex_group_, &category_group_, &equipment_group_, &place_of_use_group_, &level_group_})
        for (QRadioButton *button : *group) {
            // A button of an exclusive group cannot be unchecked by itself.
            button->setAutoExclusive(false);
            // Auto-exclusivity is turned off only for the moment of unchecking, so the group stays
            // exclusive for the visitor.
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
}

void RegistrationScreen::empty_other_city_fields() {
    for (QLineEdit *edit : {other_city_, postcode_, country_})
        edit->clear();
}

void RegistrationScreen::set_waiting(bool waiting) {
    // Only the two side buttons are disabled; the fields stay editable while the form waits.
    validate_->setEnabled(!waiting);
    back_->setEnabled(!waiting);
}

RegistrationForm RegistrationScreen::form() const {
    RegistrationForm f;
    f.name = name_->text();
    f.first_name = first_name_->text();
    f.sex = checked_position(sex_group_);
    f.day = day_->currentIndex();
    f.month = month_->currentIndex();
    f.year = year_->text();
    f.city_index = cities_->currentIndex();
    // The city text is empty when no city is selected.
    f.city = f.city_index >= 0 ? cities_->itemText(f.city_index) : QString();
    f.other_city = other_city_->text();
    f.postcode = postcode_->text();
    f.country = country_->text();
    const QString address = address_->toPlainText();
    // An empty address gives no lines, where splitting an empty text would give one empty line.
    if (!address.isEmpty())
        f.address_lines = address.split('\n');
    f.phone = phone_->text();
    f.mobile = mobile_->text();
    f.email = email_->text();
    f.category = checked_position(category_group_);
    f.equipment = checked_position(equipment_group_);
    f.place_of_use = checked_position(place_of_use_group_);
    f.level = checked_position(level_group_);
    const int plan = plans_->currentIndex();
    // Text typed into the plan box over a chosen plan leaves no plan selected.
    f.plan_selected = plan >= 0 && plans_->currentText() == plans_->itemText(plan);
    // The cell has no item until a plan has been shown, and then the id is empty.
    const QTableWidgetItem *id_cell = plan_grid_->item(1, 0);
    f.plan_cell = id_cell ? id_cell->text() : QString();
    return f;
}

bool RegistrationScreen::other_city_fields_shown() const {
    // isHidden looks only at the field itself, so the answer holds even while the screen is not
    // shown, unlike isVisible.
    return !other_city_->isHidden();
}

bool RegistrationScreen::plan_section_shown() const {
    // Read from the plan box alone, because set_plan_section_visible shows or hides the whole
    // section at once.
    return !plans_->isHidden();
}

int RegistrationScreen::scroll_height() const {
    // The height of the area, scaled and with or without the plan section.
    return area_->height();
}
