// Cost of opening the registration form: its database work (the cities, the
// plan statuses, the espace's activation, the offered plans) and the lists put
// into the real form. The cities and the plans each come from one statement;
// the reference reads them position by position, as a count and then one
// statement per position, each on a connection of its own (n + 1 statements
// that return O(n^2) rows). Prints the ratio of the two at 2 000 cities, the
// ratio of the reference at 2 000 cities to the form at 36 000 (about the
// communes of France), and the time of the latter.
//
// Run with the environment of scripts/db-server.sh (env.sh) sourced.

#include "bench/BenchSupport.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "client/plans/PlanCatalogue.h"
#include "client/plans/PlanStatuses.h"
#include "client/registration/RegistrationQueries.h"
#include "client/registration/RegistrationScreen.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace bench;

constexpr const char *database = "kiolan_bench_registration";
constexpr const char *espace = "Médiathèque Émile-Zola";
constexpr int plan_count = 50;
constexpr int few_cities = 2000;
constexpr int all_cities = 36000;

Connection admin;
int cities_loaded = -1;
std::unique_ptr<RegistrationScreen> form;

std::string schema() {
    QFile file(QString(KIOLAN_SOURCE_DIR) + "/db/schema.sql");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read db/schema.sql");
    return file.readAll().toStdString();
}

// The shared tables, an espace with plans activated and plan_count plans in force offered there.
void create_database(const Server &s) {
    admin = connect_utf8(s, CLIENT_MULTI_STATEMENTS);
    run_or_throw(admin.get(), std::string("DROP DATABASE IF EXISTS `") + database + "`");
    run_or_throw(admin.get(), std::string("CREATE DATABASE `") + database + "` CHARACTER SET latin1");
    run_or_throw(admin.get(), std::string("USE `") + database + "`");
    run_or_throw(admin.get(), schema());
    run_or_throw(admin.get(), std::string("INSERT INTO `tab_config` VALUES (1, '") + espace + "', 1)");
    std::string plans = "INSERT INTO `tab_forfait` (`id_forfait`, `nom_forfait`, `status_forfait`, "
                        "`date_debut_forfait`, `temps_forfait_illimite`) VALUES ";
    std::string links = "INSERT INTO `rel_forfait_espace` (`id_forfait`, `id_espace`) VALUES ";
    for (int id = 1; id <= plan_count; ++id) {
        const std::string sep = id > 1 ? ", " : "";
        plans +=
            sep + "(" + std::to_string(id) + ", 'Forfait " + std::to_string(id) + "', 1, '2020-01-01', 1)";
        links += sep + "(" + std::to_string(id) + ", 1)";
    }
    run_or_throw(admin.get(), plans);
    run_or_throw(admin.get(), links);
}

// The city table holding count towns.
void load_cities(int count) {
    if (count == cities_loaded)
        return;
    run_or_throw(admin.get(), "TRUNCATE TABLE `tab_city`");
    for (int first = 0; first < count; first += 1000) {
        std::string insert = "INSERT INTO `tab_city` (`nom_city`, `code_postal_city`) VALUES ";
        for (int i = first; i < std::min(count, first + 1000); ++i) {
            char row[64];
            std::snprintf(row, sizeof row, "%s('Commune n°%05d', '%05d')", i > first ? ", " : "", i,
                          i % 100000);
            insert += row;
        }
        run_or_throw(admin.get(), insert);
    }
    cities_loaded = count;
}

struct Lists {
    QStringList cities;
    QStringList plans;
};

Lists read_at_once(Database &db) {
    Lists lists;
    lists.cities = read_city_names(db);
    refresh_plan_statuses(db, QDate::currentDate());
    const LookUp<std::int32_t> id_espace = check_plans_activated(db, QString::fromUtf8(espace));
    if (id_espace.is_found())
        lists.plans = read_offered_plan_names(db, id_espace.value()).value_or({});
    return lists;
}

// The reference: a count, then the list read again for each position, as
// the first forms read them: each a whole answer walked to the row wanted.
int count_cities(Database &db) {
    const ScopedConnection connection(db);
    int count = 0;
    db.all_rows([&count](const SqlRow &) { ++count; }, "SELECT `nom_city` FROM `tab_city`");
    return count;
}

QString read_city_name(Database &db, int position) {
    const ScopedConnection connection(db);
    QString name;
    int index = 0;
    db.all_rows(
        [&](const SqlRow &row) {
            if (index++ == position)
                name = row.text("nom_city");
        },
        "SELECT `nom_city` FROM `tab_city`");
    return name;
}

Lists read_by_position(Database &db) {
    Lists lists;
    const int n = count_cities(db);
    for (int i = 0; i < n; ++i)
        lists.cities << read_city_name(db, i);
    refresh_plan_statuses(db, QDate::currentDate());
    const LookUp<std::int32_t> id_espace = check_plans_activated(db, QString::fromUtf8(espace));
    if (id_espace.is_found()) {
        const int m = static_cast<int>(read_offered_plan_names(db, id_espace.value()).value_or({}).size());
        for (int i = 0; i < m; ++i)
            lists.plans << read_offered_plan_names(db, id_espace.value()).value_or({}).value(i);
    }
    return lists;
}

template <Lists (*read)(Database &)> void BM_OpenForm(benchmark::State &state) {
    const int cities = static_cast<int>(state.range(0));
    load_cities(cities);
    Database db;
    for (auto _ : state) {
        const Lists lists = read(db);
        if (lists.cities.size() != cities || lists.plans.size() != plan_count) {
            state.SkipWithError("the lists are not complete");
            break;
        }
        form->open(lists.cities, lists.plans, true);
    }
}

void BM_OpenForm_OneStatement(benchmark::State &state) {
    BM_OpenForm<read_at_once>(state);
}

void BM_OpenForm_ByPosition(benchmark::State &state) {
    BM_OpenForm<read_by_position>(state);
}

BENCHMARK(BM_OpenForm_OneStatement)->Arg(few_cities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenForm_ByPosition)->Arg(few_cities)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenForm_OneStatement)->Arg(all_cities)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Server server;
    try {
        server = server_from_environment();
        create_database(server);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_registration: %s\n", e.what());
        return 1;
    }
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    if (!write_db_config({database, QString::fromStdString(server.host), QString::fromStdString(server.user),
                          QString::fromStdString(server.password)})) {
        std::fprintf(stderr, "bench_registration: cannot write the database configuration file\n");
        return 1;
    }
    form = std::make_unique<RegistrationScreen>();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::string few = "/" + std::to_string(few_cities), all = "/" + std::to_string(all_cities);
    const std::string by_position = "BM_OpenForm_ByPosition" + few + "/iterations:1";
    reporter.print_ratio("By position / one statement, 2 000 cities", by_position,
                         "BM_OpenForm_OneStatement" + few);
    reporter.print_ratio("By position at 2 000 cities / one statement at 36 000", by_position,
                         "BM_OpenForm_OneStatement" + all);
    reporter.print_time("Opening the form with 36 000 cities and 50 plans", "BM_OpenForm_OneStatement" + all);
    form.reset();
    admin.reset();
    return 0;
}
