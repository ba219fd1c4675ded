/*
 * Drives the registration form through its real widgets. SetUp adds four cities and starts the
 * kiosk; helpers add offered plans, open the form from the login screen, and fill it with key and
 * mouse events as a visitor would. Two readers give the number of registrations stored and a
 * column of the last one. Each helper that triggers an answer calls settle, so the next step sees
 * the result.
 */
#include "tests/app/RegistrationFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

void RegistrationFixture::SetUp() {
    SessionFixture::SetUp();
    set_settings(false, false, false, true);
    // City 3 has an empty postcode, unlike the other three.
    sql.exec("INSERT INTO tab_city (id_city, nom_city, code_postal_city) VALUES (1, 'Rennes', '35000'), "
             "(2, 'Bruz', '35170'), (3, 'Autres', ''), (4, 'Cesson-Sévigné', '35510')");
    // Start-up runs after the cities are written, so the start-up already sees them.
    run_start_up();
}

void RegistrationFixture::activate_plans(bool active) {
    sql.exec(QString("UPDATE tab_config SET activation_forfait = %1 WHERE id_espace = %2")
                 .arg(active)
                 .arg(espace_id));
}

void RegistrationFixture::add_offered_plan(int id_forfait, const QString &nom_forfait, int prix, int type,
                                           int status) {
    // Activates the espace's plans first, so the added plan is offered even if the test never
    // activated them.
    activate_plans(true);
    sql.exec(QString("INSERT INTO tab_forfait (id_forfait, nom_forfait, type_forfait, status_forfait, "
                     "critere_forfait, prix_forfait, nombre_temps_affectation, unite_temps_affectation, "
                     "frequence_temps_affectation, date_debut_forfait, temps_forfait_illimite) VALUES "
                     "(%1, '%2', %3, %4, 'Tout public', %5, 2, 2, 1, '%6', 1)")
                 .arg(id_forfait)
                 .arg(QString(nom_forfait).replace("'", "''"))
                 .arg(type)
                 .arg(status)
                 .arg(prix)
                 // A plan not yet started keeps its status 0 at the refresh of the opening.
                 .arg(status == 0 ? "2099-01-01" : "2020-01-01"));
    // One link row per call, so plans are linked in the order the test adds them.
    sql.exec(QString("INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (%1, %2)")
                 .arg(id_forfait)
                 .arg(espace_id));
}

void RegistrationFixture::open_form() {
    QTest::mouseClick(login_control<QPushButton>("Identification_bouton_inscription"), Qt::LeftButton);
    settle();
}

void RegistrationFixture::press(const char *button) {
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
    settle();
}

void RegistrationFixture::type(const char *edit, const QString &text) {
    type_into(control(edit), text);
}

// ASCII characters go through keyClick. Any other character is sent as the key of its upper case
// with the character as text: "é" arrives as key 0xC9 carrying "é".
void RegistrationFixture::type_into(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            // Accented letters: the key of the letter, carrying its text.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

void RegistrationFixture::choose(const char *list, const QString &item) {
    auto *box = control<QComboBox>(list);
    // The item must match exactly. When it is missing, the throw names the list and the item
    // instead of letting the test pick the wrong one.
    const int index = box->findText(item, Qt::MatchExactly);
    if (index < 0)
        throw std::runtime_error("no item " + item.toStdString() + " in " + list);
    // The choice is made in the open popup with Return, the way a visitor picks it, rather than by
    // setting the index directly.
    box->showPopup();
    QAbstractItemView *view = box->view();
    view->setCurrentIndex(view->model()->index(index, box->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    settle();
}

void RegistrationFixture::check(const char *radio) {
    auto *button = control<QRadioButton>(radio);
    // On its round mark, which a click always reaches.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void RegistrationFixture::fill(const Person &p) {
    // Text fields are typed in the order given, and an empty value is skipped.
    const std::pair<const char *, QString> edits_before_city[] = {
        {"Inscription_Nom", p.name}, {"Inscription_Prenom", p.first_name}, {"Inscription_annee", p.year}};
    for (const auto &[name, text] : edits_before_city)
        if (!text.isEmpty())
            type(name, text);
    // Day, month and city lists are chosen after the name and year, and before the other city and
    // postcode fields are typed.
    for (const auto &[name, item] :
         {std::pair{"Inscription_ComboBox_jour", p.day}, std::pair{"Inscription_ComboBox_mois", p.month},
          std::pair{"Inscription_ComboBox_ville", p.city}})
        if (!item.isEmpty())
            choose(name, item);
    const std::pair<const char *, QString> other_edits[] = {
        {"Inscription_ville", p.other_city}, {"Inscription_Code_postal", p.postcode},
        {"Inscription_pays", p.country},     {"Inscription_tel", p.phone},
        {"Inscription_tel_port", p.mobile},  {"Inscription_mail", p.email}};
    for (const auto &[name, text] : other_edits)
        if (!text.isEmpty())
            type(name, text);
    auto *address = control<QPlainTextEdit>("Inscription_richedit_adresse");
    // Each address line after the first is preceded by Return, so two lines give one line break.
    for (int i = 0; i < p.address.size(); ++i) {
        if (i > 0)
            QTest::keyClick(address, Qt::Key_Return);
        type_into(address, p.address[i]);
    }
    // A null radio name leaves its group unchecked.
    for (const char *radio : {p.sex, p.category, p.equipment, p.place_of_use, p.level})
        if (radio)
            check(radio);
    // The plan is chosen last, and only when the person has one.
    if (!p.plan.isEmpty())
        choose("Liste_forfait", p.plan);
}

QString RegistrationFixture::visible_screen() const {
    const QStringList screens = visible_screens();
    return screens.isEmpty() ? QString() : screens.first();
}

int RegistrationFixture::registrations() {
    return sql.count("SELECT COUNT(*) FROM tab_inscription_user");
}

QVariant RegistrationFixture::stored(const char *column) {
    // The last registration is the one with the highest id. The column name is quoted with
    // backticks.
    return sql.value(
        QString("SELECT `%1` FROM tab_inscription_user ORDER BY id_inscription_user DESC LIMIT 1")
            .arg(column));
}
