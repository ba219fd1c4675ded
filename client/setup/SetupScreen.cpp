/*
 * Builds the set-up screen's controls at fixed pixel positions, wires the person's actions to the
 * screen's signals, and offers the setters and getters the set-up drives. The constructor runs the
 * build steps for texts, choices, database edits and buttons, then chains the tab order through
 * every control. Every control but "Installer plus tard" is a child of fields_, so disabling
 * fields_ while waiting leaves only that button usable. The lists report only picks made by the
 * person, not the selections a fill makes.
 */
#include "client/setup/SetupScreen.h"

#include "client/frame/ScreenControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace {

// The column layout in pixels: labels from x 40, 280 wide; fields from x 330, 320 wide; the glyph
// buttons 8 pixels right of the fields, at 330 + 320 + 8 = 658; every row 24 high.
constexpr int label_left = 40;
constexpr int label_width = 280;
constexpr int field_left = 330;
constexpr int field_width = 320;
constexpr int glyph_left = field_left + field_width + 8;
constexpr int row_height = 24;

// The top of each row of the form.
constexpr int type_top = 150;
constexpr int espace_top = 190;
constexpr int name_top = 225;
constexpr int mac_top = 260;
constexpr int ip_top = 295;
// The database rows start 45 pixels below the IP row, where the rows above them are 35 apart,
// which sets the database part apart from the workstation part.
constexpr int db_name_top = 340;
constexpr int db_host_top = 375;
constexpr int db_user_top = 410;
constexpr int db_password_top = 445;
// The buttons sit 65 pixels below the password row.
constexpr int buttons_top = 510;

// Not editable, so only the items given by set_names or set_macs can be chosen; placed in the
// field column at the given row.
QComboBox *make_list(QWidget *parent, const char *name, int top) {
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setGeometry(field_left, top, field_width, row_height);
    return list;
}

// A square button, row_height on each side, in the glyph column beside its list; having no text,
// it takes the hint as both tooltip and accessible name.
QToolButton *make_glyph_button(QWidget *parent, const char *name, QStyle::StandardPixmap glyph,
                               const QString &hint, int top) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // Reached by Tab right after its list, so that the keyboard alone can use it.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setGeometry(glyph_left, top, row_height, row_height);
    return button;
}

// A button of the row below the form.
QPushButton *make_form_button(QWidget *parent, const char *name, const QString &caption, int left) {
    // Each button is 150 by 33 at buttons_top; only the left edge varies.
    return make_button(parent, name, caption, {left, buttons_top, 150, 33});
}

} // namespace

SetupScreen::SetupScreen(QWidget *parent) : QFrame(parent) {
    setObjectName("Parametrage");
    fields_ = new QWidget(this);
    fields_->setObjectName("Parametrage_champs");
    // fields_ covers the whole 950 by 600 form and must exist before the build steps, since each
    // of them parents its controls to it.
    fields_->setGeometry(0, 0, 950, 600);
    build_texts();
    build_choices();
    build_db_edits();
    build_buttons();
    // Each call puts its second control right after the first, so the chain runs usager,
    // animateur, name list, refresh, MAC list, MAC help, the four edits, "Installer plus tard",
    // then "Valider".
    setTabOrder(visitor_radio_, staff_radio_);
    setTabOrder(staff_radio_, names_);
    setTabOrder(names_, refresh_);
    setTabOrder(refresh_, macs_);
    setTabOrder(macs_, mac_help_);
    setTabOrder(mac_help_, db_name_);
    setTabOrder(db_name_, db_host_);
    setTabOrder(db_host_, db_user_);
    setTabOrder(db_user_, db_password_);
    setTabOrder(db_password_, install_later_);
    setTabOrder(install_later_, validate_);
}

QLabel *SetupScreen::make_label(QWidget *parent, const char *name, const QString &text, QRect geometry) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

void SetupScreen::build_texts() {
    QLabel *title = make_label(fields_, "Parametrage_label_titre", "Paramétrage", {label_left, 20, 600, 44});
    set_font_pixels(title, 32, true);
    set_text_colour(title, Qt::red);
    QLabel *line1 =
        make_label(fields_, "Parametrage_label_ligne1",
                   "L'installation de Kiolan a été réalisée sur votre poste de travail. Il vous faut "
                   "dès à présent procéder à son paramétrage.",
                   {label_left, 72, 870, 36});
    // The first line is long and given 36 pixels of height, against 20 for the line below it, so
    // wrapping keeps it inside its 870-pixel width.
    line1->setWordWrap(true);
    make_label(fields_, "Parametrage_label_ligne2", "Merci de renseigner les paramètres suivants.",
               {label_left, 112, 870, 20});
}

void SetupScreen::build_choices() {
    make_label(fields_, "Parametrage_label_type_poste",
               "Type de poste :", {label_left, type_top, label_width, row_height});
    visitor_radio_ = new QRadioButton("usager", fields_);
    visitor_radio_->setObjectName("Parametrage_radio_type_poste_usager");
    visitor_radio_->setGeometry(field_left, type_top, 120, row_height);
    // "usager" starts ticked; both radios share fields_ as parent, so auto-exclusivity makes them
    // one group.
    visitor_radio_->setChecked(true);
    staff_radio_ = new QRadioButton("animateur", fields_);
    staff_radio_->setObjectName("Parametrage_radio_type_poste_animateur");
    staff_radio_->setGeometry(field_left + 130, type_top, 120, row_height);

    make_label(fields_, "Parametrage_label_espace",
               "Espace :", {label_left, espace_top, label_width, row_height});
    // Replaced by every fill.
    espace_ = make_label(fields_, "Parametrage_label_espace_lier", "Nom de l'espace",
                         {field_left, espace_top, 560, row_height});
    // The espace name comes from the database, so plain text shows it as stored instead of reading
    // it as rich text.
    espace_->setTextFormat(Qt::PlainText);

    make_label(fields_, "Parametrage_label_nom_poste",
               "Nom du poste :", {label_left, name_top, label_width, row_height});
    names_ = make_list(fields_, "Parametrage_combobox_nom_poste", name_top);
    names_->setAccessibleName("Nom du poste");
    refresh_ = make_glyph_button(fields_, "Parametrage_bouton_actualiser_nom_poste", QStyle::SP_BrowserReload,
                                 "actualiser", name_top);

    make_label(fields_, "Parametrage_label_adresse_mac",
               "Adresse Mac :", {label_left, mac_top, label_width, row_height});
    macs_ = make_list(fields_, "Parametrage_combobox_adresse_mac", mac_top);
    macs_->setAccessibleName("Adresse Mac");
    mac_help_ = make_glyph_button(fields_, "Parametrage_bouton_aide_adresse_mac",
                                  QStyle::SP_MessageBoxQuestion, "aide", mac_top);

    make_label(fields_, "Parametrage_label_adresse_ip",
               "Adresse Ip interne :", {label_left, ip_top, label_width, row_height});
    ip_ = make_label(fields_, "Parametrage_label_adresse_ip_lier", "0.0.0.0",
                     {field_left, ip_top, field_width, row_height});

    // activated: only what the person picks, not what a fill selects.
    connect(names_, &QComboBox::activated, this, [this] { emit name_picked(names_->currentText()); });
    connect(macs_, &QComboBox::activated, this, [this] { emit mac_picked(macs_->currentText()); });
    // The refresh and help clicks go out as the screen's own signals, with no argument.
    connect(refresh_, &QToolButton::clicked, this, &SetupScreen::refresh_requested);
    connect(mac_help_, &QToolButton::clicked, this, &SetupScreen::mac_help_requested);
}

void SetupScreen::build_db_edits() {
    // One entry per database setting: label name, caption, edit name, row top, and the member that
    // receives the edit, so the loop builds all four the same way.
    const struct {
        const char *label_name;
        const char *caption;
        const char *edit_name;
        int top;
        QLineEdit **edit;
    } rows[] = {
        {"Parametrage_label_nom_table_bdd", "Nom de la base de données :", "Parametrage_edit_nom_table_bdd",
         db_name_top, &db_name_},
        {"Parametrage_label_adresse_bdd", "Adresse de la base de données :", "Parametrage_edit_adresse_bdd",
         db_host_top, &db_host_},
        {"Parametrage_label_nom_bdd", "Nom d'utilisateur de la base de données :", "Parametrage_edit_nom_bdd",
         db_user_top, &db_user_},
        {"Parametrage_label_mdp_bdd", "Mot de passe de la base de données :", "Parametrage_edit_mdp_bdd",
         db_password_top, &db_password_},
    };
    for (const auto &row : rows) {
        QLabel *label =
            make_label(fields_, row.label_name, row.caption, {label_left, row.top, label_width, row_height});
        auto *edit = new QLineEdit(fields_);
        edit->setObjectName(row.edit_name);
        edit->setGeometry(field_left, row.top, field_width, row_height);
        // The label becomes the edit's buddy, tying the caption to the field it names.
        label->setBuddy(edit);
        *row.edit = edit;
    }
    // Never shown in the clear; a masked edit gives nothing to copy either.
    db_password_->setEchoMode(QLineEdit::Password);
}

void SetupScreen::build_buttons() {
    // Parented to the screen itself, not fields_, so set_waiting leaves it enabled; "Valider" is
    // right-aligned with the fields, at 330 + 320 - 150 = 500.
    install_later_ = make_form_button(this, "Bouton_retour_parametrage", "Installer plus tard", field_left);
    validate_ =
        make_form_button(fields_, "Bouton_valider_parametrage", "Valider", field_left + field_width - 150);
    connect(install_later_, &QPushButton::clicked, this, &SetupScreen::install_later_requested);
    connect(validate_, &QPushButton::clicked, this, &SetupScreen::validate_requested);
}

void SetupScreen::set_usage(bool visitor, bool staff) {
    // Both unchecked is possible only with the exclusivity lifted meanwhile.
    for (QRadioButton *radio : {visitor_radio_, staff_radio_})
        radio->setAutoExclusive(false);
    // With exclusivity lifted, set_usage(false, false) leaves neither ticked; turning it back on
    // afterwards keeps that state until the person clicks one.
    visitor_radio_->setChecked(visitor);
    staff_radio_->setChecked(staff);
    for (QRadioButton *radio : {visitor_radio_, staff_radio_})
        radio->setAutoExclusive(true);
}

void SetupScreen::set_usage_enabled(bool enabled) {
    visitor_radio_->setEnabled(enabled);
    staff_radio_->setEnabled(enabled);
}

void SetupScreen::set_names(const QStringList &items) {
    names_->clear();
    names_->addItems(items);
    // An empty list gets index -1, so selected_name gives empty text; otherwise the first item.
    // Clearing and adding items emits no activated, so a fill sends no name_picked.
    names_->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void SetupScreen::set_macs(const QStringList &items) {
    macs_->clear();
    macs_->addItems(items);
    macs_->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// Greys both lists together, name and MAC.
void SetupScreen::set_lists_enabled(bool enabled) {
    names_->setEnabled(enabled);
    macs_->setEnabled(enabled);
}

// Hides or shows the refresh and MAC help buttons together.
void SetupScreen::set_lookup_buttons_visible(bool visible) {
    refresh_->setVisible(visible);
    mac_help_->setVisible(visible);
}

void SetupScreen::set_espace_text(const QString &text) {
    espace_->setText(text);
}

void SetupScreen::set_ip_text(const QString &text) {
    ip_->setText(text);
}

// All four edits are overwritten, the password included; its edit stays masked.
void SetupScreen::set_db_settings(const DbConfig &config) {
    db_name_->setText(config.db_name);
    db_host_->setText(config.db_host);
    db_user_->setText(config.db_user);
    db_password_->setText(config.db_password);
}

void SetupScreen::set_waiting(bool waiting) {
    // Disabling fields_ disables every control on it, "Valider" included.
    fields_->setEnabled(!waiting);
}

bool SetupScreen::visitor_checked() const {
    return visitor_radio_->isChecked();
}

bool SetupScreen::staff_checked() const {
    return staff_radio_->isChecked();
}

QString SetupScreen::selected_name() const {
    return names_->currentText();
}

QString SetupScreen::selected_mac() const {
    return macs_->currentText();
}

DbConfig SetupScreen::typed_db_settings() const {
    // Aggregate order: name, host, user, password, which must match the member order of DbConfig.
    return {db_name_->text(), db_host_->text(), db_user_->text(), db_password_->text()};
}
