#include "client/setup/Setup.h"

#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/Session.h"
#include "client/setup/SetupScreen.h"
#include "client/setup/WorkstationRecords.h"
#include "client/workstation/WorkstationState.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

#include <optional>
#include <utility>

namespace {

const QString name_prompt = QStringLiteral("Choisissez le nom du poste ...");
const QString mac_prompt = QStringLiteral("choisissez votre adresse mac ...");
const QString no_espace = QStringLiteral("Espace non défini");
const QString no_database_espace = QStringLiteral("Il n'y a pas de connexion à la base de données");
const QString mac_help = QStringLiteral(
    "Pour connaître l'adresse mac à renseigner, faites < Démarrer / Tous les programmes / Accessoires / "
    "Invite de commande > à ce moment, taper < ipconfig/all > et relever l'adresse physique liée à l'adresse "
    "ip indiquée.");

enum class Variant { configured, no_database, new_workstation };

// The values of the last start-up that the look-ups start from; a look-up whose
// statement fails leaves them as they are.
struct LookUpStart {
    std::uint32_t id_computer = 0;
    QString nom_poste;
    QString nom_espace;
    LastLookUp status = LastLookUp::found;
};

LookUpStart look_up_start(const WorkstationIdentity &identity, const SetupForm &form) {
    return {identity.id_computer, identity.nom_poste, identity.nom_espace, form.setup_query_status};
}

// The status a name look-up leaves.
LastLookUp status_after(const LookUp<QString> &name, LastLookUp before) {
    if (name.is_failed())
        return before;
    return name.is_found() ? LastLookUp::found : LastLookUp::not_found;
}

// The status the usage's look-up leaves, the other way round from a name's.
LastLookUp status_after_usage(const LookUp<Usage> &usage, LastLookUp before) {
    if (usage.is_failed())
        return before;
    return usage.is_found() ? LastLookUp::not_found : LastLookUp::found;
}

// The space label for a computer name, and the status its look-up left.
struct EspaceLabel {
    QString text;
    LastLookUp status = LastLookUp::found;
};

// A look-up whose first statement fails goes on only after a look-up that
// found; one whose last statement fails keeps the espace the start-up found.
EspaceLabel espace_label(Database &db, const QString &nom_computer, const QString &nom_espace,
                         LastLookUp status) {
    const LookUp<QString> espace = read_computer_espace(db, nom_computer, status == LastLookUp::found);
    if (espace.is_none())
        return {no_espace, LastLookUp::not_found};
    return {espace.value_or(nom_espace), LastLookUp::found};
}

// The name list: the workstation's own name first when it was found, followed
// by the unconfigured computers without its case-insensitive twin; else the
// prompt followed by every unconfigured computer.
QStringList name_items(bool found, const QString &nom_poste, const QStringList &unconfigured) {
    QStringList items{found ? nom_poste : name_prompt};
    for (const QString &name : unconfigured)
        if (!found || name.compare(nom_poste, Qt::CaseInsensitive) != 0)
            items << name;
    return items;
}

// The name list with the espace of its first item.
struct NameChoice {
    QStringList names;
    EspaceLabel espace;
};

NameChoice choose_first(Database &db, QStringList names, const LookUpStart &start, LastLookUp status) {
    const QString first = names.value(0);
    return {std::move(names), espace_label(db, first, start.nom_espace, status)};
}

// Everything a fill shows.
struct Fill {
    Variant variant = Variant::new_workstation;
    Usage usage_read = Usage::not_set;
    // "usager" checked rather than the radios of usage_read.
    bool usager_by_default = false;
    NameChoice choice;
    QStringList macs;
    QString adresse_ip;
    std::optional<DbConfig> config;
    LastLookUp status = LastLookUp::found; // setup_query_status at the end
};

// The look-ups of a fill, in their order; one status runs through them as the
// screen's setup_query_status. A usage whose look-up fails stays as read last.
Fill look_up_fill(Database &db, const platform::Network &network, Variant variant, const LookUpStart &start,
                  Usage usage_read) {
    Fill fill;
    fill.variant = variant;
    LastLookUp status = start.status;
    switch (variant) {
    case Variant::configured: {
        const LookUp<Usage> usage = read_computer_usage(db, start.id_computer);
        fill.usage_read = usage.is_failed() ? usage_read : usage.value_or(Usage::not_set);
        status = status_after_usage(usage, status);
        fill.usager_by_default = status == LastLookUp::found;
        const LookUp<QString> name = read_computer_name(db, start.id_computer);
        status = status_after(name, status);
        const QString nom_poste = name.value_or(start.nom_poste);
        fill.choice = choose_first(
            db, name_items(status == LastLookUp::found, nom_poste, unconfigured_computer_names(db)), start,
            status);
        // The first address stays selected: no item reads "Choisissez une adresse mac ...".
        fill.macs = adapter_mac_texts(network);
        break;
    }
    case Variant::no_database:
        fill.choice = {{config_files::no_database_placeholder()}, {no_database_espace, status}};
        fill.macs = QStringList{config_files::no_database_placeholder()};
        break;
    case Variant::new_workstation:
        fill.choice = choose_first(db, name_items(false, {}, unconfigured_computer_names(db)), start, status);
        fill.macs = QStringList{mac_prompt} + adapter_mac_texts(network);
        break;
    }
    // The address of the adapter whose MAC is selected, the one validation would bind.
    const HostIdentity host = get_host_identity(network, fill.macs.value(0));
    fill.adresse_ip = host.adresse_ip;
    fill.config = read_db_config();
    fill.status = fill.config ? LastLookUp::not_found : LastLookUp::found;
    return fill;
}

// The name list asked for again. Unlike a fill, a name found with nothing
// else to list leaves the list empty.
NameChoice look_up_refresh(Database &db, const LookUpStart &start) {
    const LookUp<QString> name = read_computer_name(db, start.id_computer);
    const LastLookUp status = status_after(name, start.status);
    const QString nom_poste = name.value_or(start.nom_poste);
    const QStringList unconfigured = unconfigured_computer_names(db);
    QStringList names;
    if (status != LastLookUp::found || !unconfigured.isEmpty())
        names = name_items(status == LastLookUp::found, nom_poste, unconfigured);
    return choose_first(db, std::move(names), start, status);
}

// The radios: those of a configured workstation as its row says (a usage
// the client does not know, or not set, leaves them as they were).
void show_usage(SetupScreen &screen, const Fill &fill) {
    if (fill.variant == Variant::configured) {
        screen.form().setup_usage_read = fill.usage_read;
        if (fill.usager_by_default)
            screen.set_usage(true, false);
        else if (fill.usage_read == Usage::visitor || fill.usage_read == Usage::staff)
            screen.set_usage(fill.usage_read == Usage::visitor, fill.usage_read == Usage::staff);
    } else {
        screen.set_usage(fill.variant == Variant::new_workstation, false);
    }
}

void show_db_settings(SetupScreen &screen, const std::optional<DbConfig> &read) {
    const DbConfig config = read.value_or(DbConfig());
    screen.set_db_settings(config);
    SetupForm &f = screen.form();
    f.db_name = config.db_name;
    f.db_host = config.db_host;
    f.db_user = config.db_user;
    f.db_password_stored = config.db_password;
}

void show_name_choice(SetupScreen &screen, const NameChoice &choice) {
    screen.set_names(choice.names);
    screen.set_espace_text(choice.espace.text);
    screen.form().setup_nom_computer = choice.names.value(0);
}

void show_fill(SetupScreen &screen, const Fill &fill) {
    const bool database = fill.variant != Variant::no_database;
    show_usage(screen, fill);
    // A fill without database disables them; any other enables them again.
    screen.set_usage_enabled(database);
    screen.set_lists_enabled(database);
    screen.set_lookup_buttons_visible(database);
    show_name_choice(screen, fill.choice);
    screen.set_macs(fill.macs);
    screen.set_ip_text(fill.adresse_ip);
    show_db_settings(screen, fill.config);
    screen.form().setup_query_status = fill.status;
}

// What "Valider" stores.
struct Choice {
    QString nom_poste;
    Usage setup_usage = Usage::not_set;
    QString setup_mac;
    DbConfig config;
};

// The picks and the typed settings, kept in the form as they are stored. The
// picks are not checked: a prompt item is stored as it reads. With neither
// radio checked, the usage stays as it was.
Choice take_choice(SetupScreen &screen, const DbConfig &typed) {
    SetupForm &f = screen.form();
    if (screen.visitor_checked())
        f.setup_usage = Usage::visitor;
    else if (screen.staff_checked())
        f.setup_usage = Usage::staff;
    f.setup_mac = screen.selected_mac();
    f.db_name = typed.db_name;
    f.db_host = typed.db_host;
    f.db_user = typed.db_user;
    f.setup_db_password = typed.db_password;
    return {screen.selected_name(), f.setup_usage, f.setup_mac, typed};
}

// The database settings first, then the MAC file and the computer's row, with
// the address of the adapter being bound.
Setup::Validation store_choice(Database &db, const platform::Network &network, const Choice &choice) {
    Setup::Validation validation;
    validation.written = write_db_config(choice.config);
    const HostIdentity host = get_host_identity(network, choice.setup_mac);
    validation.result = save_computer_setup(db, choice.nom_poste, choice.setup_usage, choice.setup_mac,
                                            host.adresse_ip, host.nom_hote);
    return validation;
}

} // namespace

QString refusal_of_db_settings(const DbConfig &typed) {
    using namespace config_files;
    const struct {
        const QString &value;
        qsizetype max_length;
        const char *what;
    } fields[] = {
        {typed.db_name, max_db_name_length, "Le nom de la base de données"},
        {typed.db_host, max_db_host_length, "L'adresse de la base de données"},
        {typed.db_user, max_db_user_length, "Le nom d'utilisateur de la base de données"},
        {typed.db_password, max_db_password_length, "Le mot de passe de la base de données"},
    };
    for (const auto &field : fields) {
        if (field.value.size() > field.max_length)
            return QString("%1 ne peut pas dépasser %2 caractères.").arg(field.what).arg(field.max_length);
        if (!is_storable_value(field.value, field.max_length))
            return QString("%1 ne peut contenir que des lettres non accentuées, des chiffres, des espaces et "
                           "des signes de ponctuation.")
                .arg(field.what);
    }
    return {};
}

Setup::Setup(Parts parts, QObject *parent)
    : QObject(parent), parts_(parts), work_(parts_.worker, parts_.epoch, [this] { show_waiting(); }) {
    SetupScreen &screen = parts_.screen;
    connect(&screen, &SetupScreen::name_picked, this, &Setup::pick_name);
    connect(&screen, &SetupScreen::mac_picked, this, &Setup::pick_mac);
    connect(&screen, &SetupScreen::refresh_requested, this, &Setup::refresh_names);
    connect(&screen, &SetupScreen::mac_help_requested, this, &Setup::show_mac_help);
    connect(&screen, &SetupScreen::install_later_requested, this, &Setup::install_later);
    connect(&screen, &SetupScreen::validate_requested, this, &Setup::validate);
}

void Setup::show_waiting() {
    parts_.screen.set_waiting(busy());
    parts_.window.set_busy(busy());
}

void Setup::fill_setup_screen() {
    // Whatever the screen was waiting for belongs to an earlier fill.
    parts_.epoch.advance();
    parts_.window.set_form_style_normal();
    const WorkstationIdentity &identity = parts_.state.identity();
    const SetupForm &form = parts_.screen.form();
    const Variant variant = identity.configurer_kiolan_computer != 0 ? Variant::configured
                            : parts_.state.db_unreachable()          ? Variant::no_database
                                                                     : Variant::new_workstation;
    const LookUpStart start = look_up_start(identity, form);
    work_.run(
        this,
        [&network = *parts_.platform.network, variant, start, usage_read = form.setup_usage_read](
            Database &db) { return look_up_fill(db, network, variant, start, usage_read); },
        [this](const Fill &fill) { show_fill(parts_.screen, fill); });
}

void Setup::pick_name(const QString &nom_computer) {
    if (busy())
        return;
    SetupForm &form = parts_.screen.form();
    form.setup_nom_computer = nom_computer;
    work_.run(
        this,
        [nom_computer, nom_espace = parts_.state.identity().nom_espace, status = form.setup_query_status](
            Database &db) { return espace_label(db, nom_computer, nom_espace, status); },
        [this](const EspaceLabel &espace) {
            parts_.screen.set_espace_text(espace.text);
            parts_.screen.form().setup_query_status = espace.status;
        });
}

void Setup::pick_mac(const QString &adresse_mac) {
    if (busy())
        return;
    work_.run(
        this,
        [&network = *parts_.platform.network, adresse_mac](Database &) {
            return get_host_identity(network, adresse_mac).adresse_ip;
        },
        [this](const QString &adresse_ip) { parts_.screen.set_ip_text(adresse_ip); });
}

void Setup::refresh_names() {
    if (busy())
        return;
    work_.run(
        this,
        [start = look_up_start(parts_.state.identity(), parts_.screen.form())](Database &db) {
            return look_up_refresh(db, start);
        },
        [this](const NameChoice &choice) {
            show_name_choice(parts_.screen, choice);
            parts_.screen.form().setup_query_status = choice.espace.status;
        });
}

void Setup::show_mac_help() {
    parts_.platform.messages->show_message(mac_help);
}

void Setup::install_later() {
    parts_.window.allow_close();
    parts_.window.close();
}

void Setup::validate() {
    if (busy())
        return;
    const DbConfig typed = parts_.screen.typed_db_settings();
    // Refused before anything is stored, rather than cut or stored unreadable.
    if (const QString refusal = refusal_of_db_settings(typed); !refusal.isEmpty()) {
        parts_.platform.messages->show_message(refusal);
        return;
    }
    work_.run(
        this,
        [&network = *parts_.platform.network, choice = take_choice(parts_.screen, typed)](Database &db) {
            return store_choice(db, network, choice);
        },
        [this](const Validation &validation) { conclude(validation); });
}

void Setup::conclude(const Validation &validation) {
    platform::MessageBoxes &messages = *parts_.platform.messages;
    // Said first; the database step was tried all the same.
    if (!validation.written)
        messages.show_message("l'écriture du fichier texte n'a pas réussi");
    switch (validation.result) {
    case SetupResult::bound:
        emit start_up_requested();
        break;
    case SetupResult::settings_do_not_connect:
        messages.show_message("la nouvelle configuration de la bdd est mauvaise");
        break;
    case SetupResult::update_failed:
        messages.show_message("la configuration avec la base de données n'a pas fonctionné");
        break;
    }
}

void Setup::open_after_staff_login() {
    parts_.modes.enter(Mode::setup);
    fill_setup_screen();
}

void Setup::open_settings() {
    close_staff_reservation();
    parts_.hand_over.come_back();
    emit reopening_setup_screen();
    fill_setup_screen();
}

void Setup::close_staff_reservation() {
    // Kept first, as every session's close: a program ended before the
    // database answers leaves no staff row open.
    parts_.charges.keep(parts_.session.close_for_setup());
    parts_.worker.run(
        this, [replay = parts_.charges.take_replay()](Database &db) mutable { return replay.run(db); },
        [this](const Outcome<ReplayLeft> &left) {
            // What could not be written waits for the next start-up.
            if (left.ok())
                parts_.charges.give_back(left->unjournaled);
        });
}
