// The fault campaign's program, run by bench/fault-campaign.sh:
//
//   fault_campaign run SECONDS STATIONS SEED FOLDER [cluster]
//       the whole campaign against the server of the sourced env.sh;
//       exits 1 when the checker found violations
//   fault_campaign check FOLDER [cluster]
//       the checker again over a kept run (its server started again, env.sh sourced)
//   fault_campaign station INDEX STATIONS SEED ORIGIN_MS ORIGIN_FAKE FACTOR
//       one workstation, in the current folder (started by run)

#include "bench/CampaignConductor.h"
#include "bench/CampaignStation.h"

#include <QApplication>
#include <QCoreApplication>

#include <mysql.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

int station(int argc, char **argv) {
    if (argc != 8)
        throw std::runtime_error("station INDEX STATIONS SEED ORIGIN_MS ORIGIN_FAKE FACTOR");
    QApplication app(argc, argv);
    StationOptions o;
    o.index = std::stoi(argv[2]);
    o.stations = std::stoi(argv[3]);
    o.seed = static_cast<unsigned>(std::stoul(argv[4]));
    o.timeline.origin_real_ms = std::stoll(argv[5]);
    o.timeline.origin_fake = QDateTime::fromString(argv[6], Qt::ISODate);
    o.timeline.factor = std::stoi(argv[7]);
    return run_station(o);
}

int run(int argc, char **argv) {
    if (argc < 6)
        throw std::runtime_error("run SECONDS STATIONS SEED FOLDER [cluster]");
    QCoreApplication app(argc, argv);
    CampaignOptions o;
    o.seconds = std::stoi(argv[2]);
    o.stations = std::stoi(argv[3]);
    o.seed = static_cast<unsigned>(std::stoul(argv[4]));
    o.folder = argv[5];
    o.cluster = argc > 6 && std::string(argv[6]) == "cluster";
    o.program = QCoreApplication::applicationFilePath().toStdString();
    o.source = KIOLAN_SOURCE_DIR;
    return run_campaign(o);
}

} // namespace

int main(int argc, char **argv) {
    mysql_library_init(0, nullptr, nullptr);
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "station")
            return station(argc, argv);
        if (command == "run")
            return run(argc, argv);
        if (command == "check" && argc > 2) {
            QCoreApplication app(argc, argv);
            return check_again(argv[2], argc > 3 && std::string(argv[3]) == "cluster");
        }
        std::fprintf(stderr, "usage: fault_campaign run SECONDS STATIONS SEED FOLDER [cluster]\n");
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fault_campaign: %s\n", e.what());
        return 2;
    }
}
