/*
 * Turns a filled registration form into a database row and stores it. first_gap runs the checks in
 * a fixed order and reports only the first failure. values then turns the form's zero-based
 * choices into stored numbers and texts. store, given that row, refuses a known person, picks the
 * first free login, resolves the city and records the row, gathering messages in order for the
 * window.
 */
#include "client/registration/RegistrationValidation.h"

#include "client/database/Md5.h"
#include "client/database/SqlRow.h"
#include "client/registration/RegistrationChoices.h"
#include "client/registration/RegistrationQueries.h"
#include "client/registration/RegistrationTexts.h"

#include <QDateTime>

#include <utility>

namespace {

constexpr const char *contact_staff = "Contactez l'animateur";
constexpr const char *year_not_a_number = "écrivez l'année de naissance en chiffres";
// The city id a registration stores for a city the city table does not hold.
constexpr std::int32_t unknown_city = -1;

// Each line, the last too, ends with CRLF: {"1 rue X", "Paris"} gives "1 rue X\r\nParis\r\n", and
// no lines give an empty text.
QString joined_lines(const QStringList &lines) {
    QString text;
    for (const QString &line : lines)
        text += line + "\r\n";
    return text;
}

// The city's id; when the look-up fails, the server's error text goes to the messages.
LookUp<std::int32_t> city_looked_up(Database &db, const QString &nom_city, QStringList &messages) {
    LookUp<std::int32_t> city = find_city_id(db, nom_city);
    if (city.is_failed())
        messages << city.failure();
    return city;
}

} // namespace

// For "Jean" and "Dupont" the lowered texts give, before clean_login, "jdupont", "jedupont",
// "jeadupont" and "jeandupont". An empty first name gives no candidate, so free_login finds none.
QStringList login_candidates(const QString &first_name, const QString &name) {
    const QString first = lower_ascii(first_name), last = lower_ascii(name);
    QStringList candidates;
    for (qsizetype k = 1; k <= first.size(); ++k)
        candidates << clean_login(first.left(k) + last);
    return candidates;
}

// Day 5, month 3, year 1990 is written "05031990" before it is hashed.
QString birth_date_password_hash(int day, int month, int year) {
    return md5_hex(QString::asprintf("%02d%02d%04d", day, month, year));
}

RegistrationValidation::RegistrationValidation(RegistrationForm form, bool plans_offered)
    : form_(std::move(form)), plans_offered_(plans_offered) {}

std::optional<QString> RegistrationValidation::first_gap() const {
    const RegistrationForm &f = form_;
    // The other-city fields are required only once a city is chosen and its text reads "Autres" in
    // any case.
    const bool other_city = f.city_index >= 0 && is_other_city(f.city);
    const std::pair<bool, const char *> checks[] = {
        {f.name.isEmpty(), "remplissez le nom"},
        {f.first_name.isEmpty(), "remplissez le prénom"},
        {f.sex < 0, "remplissez la civilité"},
        {f.day < 0 || f.month < 0 || f.year.isEmpty(), "remplissez votre date de naissance"},
        {f.city_index < 0, "remplissez votre ville"},
        {other_city && f.other_city.isEmpty(), "remplissez votre ville"},
        {other_city && f.postcode.isEmpty(), "remplissez votre code postal"},
        {other_city && f.country.isEmpty(), "remplissez votre pays"},
        {f.category < 0, "remplissez votre catégorie socio-professionnelle"},
        {f.equipment < 0, "remplissez votre équipement"},
        {f.place_of_use < 0, "remplissez le lieu d'utilisation"},
        {f.level < 0, "remplissez votre connaissance"},
        {plans_offered_ && !f.plan_selected, "choisissez un forfait"},
    };
    // The array's order decides which message is returned when several checks fail.
    for (const auto &[fails, message] : checks)
        if (fails)
            return QString::fromUtf8(message);
    return std::nullopt;
}

std::variant<RegistrationRow, QString> RegistrationValidation::values() const {
    const RegistrationForm &f = form_;
    RegistrationRow row;
    // The plan's id is read from the grid cell; without plans it is 0.
    row.id_forfait = plans_offered_ ? to_int32(f.plan_cell.toUtf8()) : 0;
    // Sex choice 0 stores 0 and any other choice stores 1.
    row.sex = f.sex == 0 ? 0 : 1;
    row.category = f.category;
    row.equipment = f.equipment;
    row.place_of_use = f.place_of_use;
    row.level = level_text(f.level);
    // Day and month come as zero-based list indices: index 4 becomes 5.
    row.day = f.day + 1;
    row.month = f.month + 1;
    bool is_number = false;
    row.year = f.year.toInt(&is_number);
    if (!is_number)
        return QString::fromUtf8(year_not_a_number);
    row.name = f.name;
    row.first_name = capitalised(f.first_name);
    row.address = joined_lines(f.address_lines);
    row.postcode = f.postcode;
    row.other_city = f.other_city;
    row.country = f.country;
    row.phone = f.phone;
    row.mobile = f.mobile;
    row.email = f.email;
    row.password_hash = birth_date_password_hash(row.day, row.month, row.year);
    return row;
}

RegistrationStore RegistrationValidation::store(Database &db, RegistrationRow row,
                                                const QDateTime &now) const {
    RegistrationStore result;
    // A person already recorded gets no message, and stored stays false.
    if (find_duplicate_registration(db, row.name, row.first_name, sex_letter(row.sex), row.day, row.month,
                                    row.year))
        return result;
    // Failures met while checking logins are kept, and the staff-contact message follows them when
    // every candidate is taken.
    const std::optional<QString> login = free_login(db, result.messages);
    if (!login) {
        result.messages << contact_staff;
        return result;
    }
    row.login = *login;
    resolve_city(db, row, result);
    const RecordResult recorded = record_registration(db, row, now);
    result.messages << recorded.messages;
    result.stored = recorded.stored;
    if (!result.stored)
        result.messages << contact_staff;
    return result;
}

std::optional<QString> RegistrationValidation::free_login(Database &db, QStringList &messages) const {
    for (const QString &candidate : login_candidates(form_.first_name, form_.name)) {
        const LoginUse use = login_in_use(db, candidate);
        if (use.failure)
            messages << *use.failure;
        if (!use.in_use)
            return candidate;
    }
    return std::nullopt;
}

void RegistrationValidation::resolve_city(Database &db, RegistrationRow &row,
                                          RegistrationStore &store) const {
    // The chosen city is looked up first; for "Autres" the typed city, capitalised, replaces that
    // id. The server's text for either failed look-up joins the messages.
    row.id_city = city_looked_up(db, form_.city, store.messages).value_or(unknown_city);
    if (is_other_city(form_.city)) {
        const LookUp<std::int32_t> typed = city_looked_up(db, capitalised(form_.other_city), store.messages);
        row.id_city = typed.value_or(unknown_city);
        // A typed city the table lacks keeps id -1 and its three typed texts; otherwise they are
        // emptied below and on the screen.
        if (!typed.is_found())
            return;
    }
    // Reached for a listed city even when its look-up failed and the id is -1.
    row.other_city.clear();
    row.postcode.clear();
    row.country.clear();
    store.other_city_fields_emptied = true;
}
