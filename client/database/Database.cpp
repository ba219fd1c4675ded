#include "client/database/Database.h"

#include "client/configuration/ConfigFiles.h"
#include "platform/LocalSettings.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <errmsg.h>
#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

struct ResultFree {
    void operator()(MYSQL_RES *result) const { mysql_free_result(result); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFree>;

// Stores the whole answer of a statement that returns rows. When the server
// fails while it sends them there is no result: the statement then counts as
// failed (ok is lowered), not as one that found no row.
Result stored_answer(MYSQL *handle, bool &ok) {
    Result result(mysql_store_result(handle));
    if (!result && mysql_field_count(handle) != 0)
        ok = false;
    return result;
}

// Statements keep texts such as '' for an auto-increment id, which a strict
// server refuses; the session is run in the permissive mode they were written for.
constexpr const char *session_setup = "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'";

struct Directive {
    std::string flags; // width and zero padding, passed on to the number format
    char conversion = 0;
    std::size_t length = 0; // characters of the template consumed
};

Directive parse_directive(const char *at) {
    Directive d;
    std::size_t i = 1;
    while (at[i] >= '0' && at[i] <= '9')
        d.flags += at[i++];
    while (at[i] == 'l')
        ++i;
    d.conversion = at[i];
    d.length = at[i] ? i + 1 : i;
    return d;
}

std::string format_number(const Directive &d, std::int64_t value) {
    const std::string conversion = "%" + d.flags + "lld";
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<long long>(value));
    return std::string(buffer, static_cast<std::size_t>(n));
}

// FNV-1a: the same for the same key in every run and on every machine, which
// Qt's seeded hashes are not.
std::uint32_t stable_hash(const QString &key) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : key.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// The connection was lost, before or while the statement ran.
bool connection_lost(unsigned int code) {
    return code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR || code == ER_CONNECTION_KILLED;
}

// The server may have done the statement all the same: its answer was lost,
// or a Galera node could not say whether the cluster committed it.
bool outcome_unknown(unsigned int code) {
    return connection_lost(code) || code == ER_ERROR_DURING_COMMIT;
}

// Refused, and not run, by a node that cannot take statements now: a Galera
// node not yet prepared for them (1047), or a server in read-only mode.
bool refused_by_node(unsigned int code) {
    return code == ER_UNKNOWN_COM_ERROR || code == ER_OPTION_PREVENTS_STATEMENT || code == ER_READ_ONLY_MODE;
}

// What the server says of its Galera state: a server without a provider has
// neither variable, or an empty provider name.
constexpr std::string_view ask_ready_and_synced =
    "SHOW STATUS WHERE Variable_name IN ('wsrep_provider_name', 'wsrep_ready', 'wsrep_local_state_comment')";

// The statement of a lost connection is ended, then its thread looked for
// until it is gone: only the account's own threads are seen and ended, which
// needs no right of its own.
constexpr const char *kill_lost_connection = "KILL CONNECTION %lu";
constexpr const char *count_lost_connection =
    "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %lu";
constexpr std::chrono::milliseconds lost_connection_poll{20};

// One line for each server tried, so that the log tells which failed how.
QString failure_line(const platform::DatabaseHost &host, const QString &failure) {
    return host.text() + ": " + failure;
}

} // namespace

DatabaseSettings database_settings(const platform::LocalSettings &settings) {
    DatabaseSettings d;
    d.connect = settings.db_connect_timeout;
    d.read = settings.db_read_timeout;
    d.write = settings.db_write_timeout;
    d.port = settings.db_port;
    d.tls_required = settings.db_tls_required;
    d.tls_ca = settings.db_tls_ca;
    d.keep_connection = settings.db_keep_connection;
    d.further_hosts = settings.db_further_hosts;
    d.spread_hosts = settings.db_spread_hosts;
    d.spread_key = QSysInfo::machineHostName();
    return d;
}

std::vector<platform::DatabaseHost> hosts_in_turn(const QString &config_host,
                                                  const DatabaseSettings &settings) {
    std::vector<platform::DatabaseHost> hosts{{config_host, settings.port}};
    hosts.insert(hosts.end(), settings.further_hosts.begin(), settings.further_hosts.end());
    if (settings.spread_hosts)
        std::rotate(hosts.begin(), hosts.begin() + stable_hash(settings.spread_key) % hosts.size(),
                    hosts.end());
    return hosts;
}

Database::Database(DatabaseSettings settings) : settings_(std::move(settings)) {}

Database::~Database() = default;

bool Database::begin_work() {
    ++scopes_;
    if (settings_.keep_connection && depth_++ > 0)
        return connected_;
    failed_in_work_ = false;
    failure_.clear();
    // Without a configuration the library would fall back on its defaults (the
    // local server, the system user's name), which is not the shared database.
    const std::optional<DbConfig> config = read_db_config();
    if (!config) {
        close();
        failed_in_work_ = true;
        failure_ = QStringLiteral("no database configuration");
        return false;
    }
    if (settings_.keep_connection && own_host_due(*config))
        close();
    if (settings_.keep_connection && kept_connection_serves(*config)) {
        connected_ = true;
        return true;
    }
    failed_in_work_ = !open(*config);
    return !failed_in_work_;
}

void Database::end_work(bool left_by_exception) {
    if (--scopes_ == 0)
        causal_reads_ = false;
    if (settings_.keep_connection && --depth_ > 0)
        return;
    connected_ = false;
    // After a failure the connection may be lost or out of step with the
    // server: the next piece starts on a new one.
    if (!settings_.keep_connection || failed_in_work_ || left_by_exception)
        close();
    else
        last_used_ = std::chrono::steady_clock::now();
}

bool Database::kept_connection_serves(const DbConfig &config) {
    if (!handle_ || open_config_ != config)
        return false;
    if (std::chrono::steady_clock::now() - last_used_ > idle_ping && mysql_ping(handle_.get()) != 0) {
        close();
        return false;
    }
    return true;
}

bool Database::own_host_due(const DbConfig &config) const {
    if (!settings_.spread_hosts || !serving_host_ || settings_.further_hosts.empty())
        return false;
    const platform::DatabaseHost own = hosts_in_turn(config.db_host, settings_).front();
    return *serving_host_ != own &&
           std::chrono::steady_clock::now() - own_host_tried_ >= settings_.own_host_retry;
}

std::vector<platform::DatabaseHost>::iterator Database::turn_start(std::vector<platform::DatabaseHost> &hosts,
                                                                   const platform::DatabaseHost &own) {
    const auto failed = std::find(hosts.begin(), hosts.end(), failed_host_);
    if (failed != hosts.end())
        return failed + 1 == hosts.end() ? hosts.begin() : failed + 1;
    const auto now = std::chrono::steady_clock::now();
    if (settings_.spread_hosts && serving_host_ != own && now - own_host_tried_ >= settings_.own_host_retry) {
        own_host_tried_ = now;
        return std::find(hosts.begin(), hosts.end(), own);
    }
    const auto served = std::find(hosts.begin(), hosts.end(), serving_host_);
    return served != hosts.end() ? served : hosts.begin();
}

bool Database::open(const DbConfig &config) {
    std::vector<platform::DatabaseHost> hosts = hosts_in_turn(config.db_host, settings_);
    const platform::DatabaseHost own = hosts.front();
    std::rotate(hosts.begin(), turn_start(hosts, own), hosts.end());
    // A single server needs no readiness check: there is no other to turn to,
    // and the check would cost every connection a round trip.
    const bool check_ready = hosts.size() > 1;
    QStringList failures;
    for (const platform::DatabaseHost &host : hosts) {
        if (open_on(config, host, check_ready)) {
            serving_host_ = host;
            failed_host_.reset();
            open_config_ = config;
            connected_ = true;
            return true;
        }
        failures << (check_ready ? failure_line(host, failure_) : failure_);
        close();
    }
    failure_ = failures.join("; ");
    return false;
}

bool Database::open_on(const DbConfig &config, const platform::DatabaseHost &host, bool check_ready) {
    close();
    failure_.clear();
    handle_.reset(mysql_init(nullptr));
    if (!handle_) {
        failure_ = QStringLiteral("no memory for a connection");
        return false;
    }
    const auto connect_timeout = static_cast<unsigned int>(settings_.connect);
    const auto read_timeout = static_cast<unsigned int>(settings_.read);
    const auto write_timeout = static_cast<unsigned int>(settings_.write);
    mysql_options(handle_.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(handle_.get(), MYSQL_OPT_READ_TIMEOUT, &read_timeout);
    mysql_options(handle_.get(), MYSQL_OPT_WRITE_TIMEOUT, &write_timeout);
    mysql_options(handle_.get(), MYSQL_SET_CHARSET_NAME, "latin1");
    mysql_options(handle_.get(), MYSQL_INIT_COMMAND, session_setup);
    // The client loads no local file, and the library would otherwise send any
    // file of the workstation that the server (or whoever answers in its place)
    // asks for.
    const unsigned int no_local_files = 0;
    mysql_options(handle_.get(), MYSQL_OPT_LOCAL_INFILE, &no_local_files);
    set_tls_options();

    const QByteArray name_of_host = to_windows1252(host.host), user = to_windows1252(config.db_user),
                     password = to_windows1252(config.db_password), name = to_windows1252(config.db_name);
    if (!mysql_real_connect(handle_.get(), name_of_host.constData(), user.constData(), password.constData(),
                            name.constData(), static_cast<unsigned int>(host.port), nullptr, 0)) {
        failure_ = from_windows1252(mysql_error(handle_.get()));
        return false;
    }
    if (check_ready && !node_ready())
        return false;
    return !causal_reads_ || apply_causal_reads();
}

bool Database::node_ready() {
    // A server built with Galera but running without its provider also says
    // wsrep_ready OFF: only a node with a provider can be not ready. A server
    // built without Galera has none of these variables. A donor or a node
    // that has just joined still says wsrep_ready ON, but may refuse writes or
    // hold them for the whole transfer: only a Synced node is ready.
    const std::string_view ask = ask_ready_and_synced;
    bool ok = mysql_real_query(handle_.get(), ask.data(), static_cast<unsigned long>(ask.size())) == 0;
    const Result result = ok ? stored_answer(handle_.get(), ok) : Result();
    if (!ok) {
        failure_ = from_windows1252(mysql_error(handle_.get()));
        return false;
    }
    QByteArray provider, ready, state;
    while (const MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr) {
        if (!row[0] || !row[1])
            continue;
        if (std::strcmp(row[0], "wsrep_ready") == 0)
            ready = row[1];
        else if (std::strcmp(row[0], "wsrep_local_state_comment") == 0)
            state = row[1];
        else
            provider = row[1];
    }
    galera_ = !provider.isEmpty();
    if (!galera_)
        return true;
    if (ready != "ON") {
        failure_ = QStringLiteral("the server is not ready (wsrep_ready %1)").arg(QString::fromLatin1(ready));
        return false;
    }
    if (state != "Synced") {
        failure_ = QStringLiteral("the server is not ready (wsrep_local_state_comment %1)")
                       .arg(QString::fromLatin1(state));
        return false;
    }
    return true;
}

bool Database::read_causally() {
    causal_reads_ = true;
    if (connected_ && handle_ && apply_causal_reads())
        return true;
    failed_in_work_ = true;
    if (failure_.isEmpty())
        failure_ = QStringLiteral("no connection for causal reads");
    return false;
}

bool Database::apply_causal_reads() {
    // A server without Galera has nothing to wait for; plain MariaDB knows
    // wsrep_sync_wait too, but without a provider it changes nothing.
    if (!node_ready())
        return false;
    if (!galera_)
        return true;
    const std::string_view wait = "SET SESSION wsrep_sync_wait = 1";
    if (mysql_real_query(handle_.get(), wait.data(), static_cast<unsigned long>(wait.size())) != 0) {
        failure_ = from_windows1252(mysql_error(handle_.get()));
        return false;
    }
    return true;
}

void Database::set_tls_options() {
    if (!settings_.tls_required)
        return;
    // Encryption without a verified certificate would let whoever answers in the
    // server's place read the workstation's password, so both go together.
    const my_bool yes = 1;
    mysql_options(handle_.get(), MYSQL_OPT_SSL_ENFORCE, &yes);
    mysql_options(handle_.get(), MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
    if (!settings_.tls_ca.isEmpty())
        mysql_options(handle_.get(), MYSQL_OPT_SSL_CA, QFile::encodeName(settings_.tls_ca).constData());
}

void Database::close() {
    handle_.reset();
    open_config_.reset();
    connected_ = false;
}

QString Database::last_error() const {
    if (!failure_.isEmpty())
        return failure_;
    return handle_ ? from_windows1252(mysql_error(handle_.get())) : QString();
}

QByteArray Database::escape(const QByteArray &raw) const {
    QByteArray escaped(raw.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long length = mysql_real_escape_string(handle_.get(), escaped.data(), raw.constData(),
                                                          static_cast<unsigned long>(raw.size()));
    escaped.truncate(static_cast<qsizetype>(length));
    return escaped;
}

bool Database::format(const char *tmpl, std::vector<SqlArg> args) {
    sql_text_.clear();
    last_ok_ = false;
    // Without a connection the statement fails like one on a lost connection;
    // the connection's own error text is kept for whoever shows it.
    if (!connected_)
        return false;
    failure_.clear();
    std::string text;
    std::size_t next = 0;
    for (const char *p = tmpl; *p;) {
        if (*p != '%') {
            // The template's own text is UTF-8 source text; the connection speaks Windows-1252.
            const char *end = std::strchr(p, '%');
            const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
            text += to_windows1252(QString::fromUtf8(p, static_cast<qsizetype>(n))).toStdString();
            p += n;
            continue;
        }
        const Directive d = parse_directive(p);
        p += d.length;
        if (d.conversion == '%') {
            text += '%';
            continue;
        }
        if (next >= args.size())
            throw std::logic_error(std::string("statement template lacks an argument: ") + tmpl);
        const SqlArg &arg = args[next++];
        if (d.conversion == 's' && std::holds_alternative<QString>(arg))
            text += escape(to_windows1252(std::get<QString>(arg))).toStdString();
        else if (d.conversion == 'c' && std::holds_alternative<char>(arg))
            // A single character goes between quotes like a text and is escaped like one.
            text += escape(QByteArray(1, std::get<char>(arg))).toStdString();
        else if ((d.conversion == 'd' || d.conversion == 'u') && std::holds_alternative<std::int64_t>(arg))
            text += format_number(d, std::get<std::int64_t>(arg));
        else
            throw std::logic_error(std::string("statement argument does not match its template: ") + tmpl);
    }
    if (next != args.size())
        throw std::logic_error(std::string("statement template has too many arguments: ") + tmpl);
    if (text.size() > sql_text_capacity) {
        failure_ = QString("statement longer than %1 characters").arg(sql_text_capacity);
        return false;
    }
    sql_text_ = std::move(text);
    return true;
}

bool Database::run() {
    write_outcome_unknown_ = false;
    if (!connected_) {
        last_ok_ = false;
        note_outcome();
        return false;
    }
    const bool within_transaction = in_transaction();
    last_ok_ = query();
    // The victim of a deadlock, or a write that a Galera cluster refused for a
    // conflict with another node's, was rolled back whole and may simply run
    // again, once; within a transaction the statements before it were rolled
    // back too, so running it alone would not do what was meant.
    if (!last_ok_ && !within_transaction && mysql_errno(handle_.get()) == ER_LOCK_DEADLOCK)
        last_ok_ = query();
    // Likewise a statement that a node refused without running it.
    if (!last_ok_ && !within_transaction && refused_by_node(mysql_errno(handle_.get())))
        last_ok_ = run_on_next_host();
    if (!last_ok_ && handle_ && connection_lost(mysql_errno(handle_.get())))
        failed_host_ = serving_host_;
    note_outcome();
    return last_ok_;
}

bool Database::query() {
    sent_thread_id_ = mysql_thread_id(handle_.get());
    return mysql_real_query(handle_.get(), sql_text_.data(), static_cast<unsigned long>(sql_text_.size())) ==
           0;
}

bool Database::run_on_next_host() {
    if (!open_config_ || settings_.further_hosts.empty())
        return false;
    const DbConfig config = *open_config_;
    const QString refusal = failure_line(serving_host_.value_or(platform::DatabaseHost{}),
                                         from_windows1252(mysql_error(handle_.get())));
    failed_host_ = serving_host_;
    if (!open(config)) {
        failure_ = refusal + "; " + failure_;
        return false;
    }
    if (query())
        return true;
    failure_ = refusal + "; " + failure_line(*serving_host_, from_windows1252(mysql_error(handle_.get())));
    return false;
}

void Database::end_lost_statement(unsigned long thread_id) {
    if (!open_config_ || !serving_host_)
        return;
    const DbConfig config = *open_config_;
    const platform::DatabaseHost host = *serving_host_;
    const QString failure = failure_;
    // A new connection to the same server: another server does not know the thread.
    if (open_on(config, host, false)) {
        open_config_ = config;
        connected_ = true;
        wait_until_connection_gone(thread_id);
    } else {
        close();
    }
    failure_ = failure;
}

void Database::wait_until_connection_gone(unsigned long thread_id) {
    char statement[128];
    std::snprintf(statement, sizeof statement, kill_lost_connection, thread_id);
    // Refused when the thread has ended already; what counts is the count below.
    if (mysql_real_query(handle_.get(), statement, static_cast<unsigned long>(std::strlen(statement))) == 0) {
        const Result ignored(mysql_store_result(handle_.get()));
    }
    std::snprintf(statement, sizeof statement, count_lost_connection, thread_id);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(settings_.read, 1));
    for (;;) {
        bool ok = mysql_real_query(handle_.get(), statement,
                                   static_cast<unsigned long>(std::strlen(statement))) == 0;
        const Result result = ok ? stored_answer(handle_.get(), ok) : Result();
        const MYSQL_ROW row = ok && result ? mysql_fetch_row(result.get()) : nullptr;
        // Gone, not to be counted, or waited for as long as a read may.
        if (!row || !row[0] || std::strcmp(row[0], "0") == 0 || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(lost_connection_poll);
    }
}

bool Database::in_transaction() {
    unsigned int status = 0;
    return mariadb_get_infov(handle_.get(), MARIADB_CONNECTION_SERVER_STATUS, &status) == 0 &&
           (status & SERVER_STATUS_IN_TRANS) != 0;
}

void Database::note_outcome() {
    if (last_ok_)
        return;
    failed_in_work_ = true;
    // Kept for last_error after the piece of work, which closes the connection.
    if (failure_.isEmpty() && handle_)
        failure_ = from_windows1252(mysql_error(handle_.get()));
}

bool Database::run_write() {
    if (!run()) {
        if (handle_ && outcome_unknown(mysql_errno(handle_.get()))) {
            write_outcome_unknown_ = true;
            end_lost_statement(sent_thread_id_);
        }
        return false;
    }
    // A statement that answered rows anyway must not leave them pending, or
    // every later statement on the connection would fail out of sync.
    const Result ignored(mysql_store_result(handle_.get()));
    return true;
}

RowAnswer Database::first_row_of_statement() {
    if (!run())
        return RowAnswer::failure(last_error());
    const Result result(stored_answer(handle_.get(), last_ok_));
    note_outcome();
    if (!last_ok_)
        return RowAnswer::failure(last_error());
    if (auto row = SqlRow::fetch(result.get(), SqlRow::column_names(result.get())))
        return *row;
    return RowAnswer::no_row();
}

bool Database::all_rows_of_statement(const std::function<void(const SqlRow &)> &each) {
    if (!run())
        return false;
    // The stored result stays apart from what each runs on the same connection.
    const Result result(stored_answer(handle_.get(), last_ok_));
    note_outcome();
    // Read before each runs statements of its own, which set last_ok_ again.
    const bool answered = last_ok_;
    const SqlRow::Names names = SqlRow::column_names(result.get());
    while (const auto row = SqlRow::fetch(result.get(), names))
        each(*row);
    return answered;
}

std::int32_t Database::last_insert_id() {
    const auto id = static_cast<unsigned long long>(mysql_insert_id(handle_.get()));
    return to_int32(QByteArray::number(id));
}

bool database_answers(Database &db) {
    return ScopedConnection(db).connected();
}
