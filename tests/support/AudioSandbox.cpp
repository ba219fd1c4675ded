/*
 * Builds a private sound chain in a temporary folder: a PulseAudio server with a null sink and a
 * Unix socket, speech-dispatcher playing through that socket, and parec recording the sink's
 * monitor as raw 16-bit little-endian mono. The constructor starts them in that order, each
 * needing the previous one, and stops at the first failure with problem_ set. The destructor stops
 * them in reverse. environment() points both the test's programs and speech-dispatcher and parec
 * themselves at the socket files. recorded() accumulates parec's output, and the two static
 * scanners walk such a buffer two bytes at a time.
 */
#include "tests/support/AudioSandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>

namespace {

// Copied into the sandbox's module folder, which the generated speechd.conf names.
constexpr const char *module_config = "/etc/speech-dispatcher/modules/espeak-ng.conf";
// speech-dispatcher-espeak-ng's module, where Debian puts it.
constexpr const char *module_program = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng";

// Polls every 50 ms. It gives true once the path exists and false once the time runs out first, so
// 10000 means about 200 polls.
bool wait_for_file(const QString &path, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Asks politely first and kills only after 3 s without an exit. It does nothing for a process that
// never started, so a half-built sandbox tears down without waiting.
void stop(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

bool AudioSandbox::installed() {
    for (const char *program : {"pulseaudio", "parec", "speech-dispatcher"})
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return QFileInfo::exists(module_config) && QFileInfo::exists(module_program);
}

AudioSandbox::AudioSandbox(bool texts_logged) : texts_logged_(texts_logged) {
    // Only the first failing step is named, and later steps are not tried. For speech-dispatcher,
    // the tail of its own output is appended.
    if (!folder_.isValid())
        problem_ = "no temporary folder";
    else if (!start_pulse())
        problem_ = "pulseaudio did not start";
    else if (!start_speech_dispatcher())
        problem_ = "speech-dispatcher did not start: " + QString::fromLocal8Bit(speechd_log());
    else if (!start_recorder())
        problem_ = "parec did not start";
}

// Reverse of the start order: the recorder and speech-dispatcher are both clients of pulse.
AudioSandbox::~AudioSandbox() {
    stop(recorder_);
    stop(speech_dispatcher_);
    stop(pulse_);
}

QProcessEnvironment AudioSandbox::environment(QProcessEnvironment base) const {
    // Both are socket files in the folder; they exist only once their server has created them.
    base.insert("PULSE_SERVER", "unix:" + folder_.filePath("pulse.sock"));
    base.insert("SPEECHD_ADDRESS", "unix_socket:" + folder_.filePath("speechd.sock"));
    return base;
}

bool AudioSandbox::start_pulse() {
    // Its state, cookie and runtime files in the sandbox, not in the caller's home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", folder_.path());
    env.insert("XDG_RUNTIME_DIR", folder_.path());
    env.insert("PULSE_RUNTIME_PATH", folder_.filePath("pulse"));
    env.remove("DISPLAY");
    pulse_.setProcessEnvironment(env);
    pulse_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default configuration, so the only modules are the two loaded with -L. These
    // are the null sink kiolan_test at 16000 Hz and the Unix socket without authentication.
    // --exit-idle-time=-1 keeps the server up with no clients.
    pulse_.start("pulseaudio",
                 {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--disallow-exit",
                  "--log-level=error", "-L", "module-null-sink sink_name=kiolan_test rate=16000", "-L",
                  "module-native-protocol-unix auth-anonymous=1 socket=" + folder_.filePath("pulse.sock")});
    // waitForStarted only says the process launched; the socket file appearing is the sign it
    // accepts clients.
    return pulse_.waitForStarted() && wait_for_file(folder_.filePath("pulse.sock"), 10000);
}

// Its own pid file too: one that a program of another test spawned is running
// with the default one.
bool AudioSandbox::start_speech_dispatcher() {
    QDir().mkpath(folder_.filePath("speechd/modules"));
    QFile::copy(module_config, folder_.filePath("speechd/modules/espeak-ng.conf"));
    QFile config(folder_.filePath("speechd/speechd.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("AudioOutputMethod \"pulse\"\n"
                 "DefaultModule espeak-ng\n"
                 "DefaultLanguage \"fr\"\n"
                 "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n");
    config.close();
    // PULSE_SERVER from environment() makes speech-dispatcher's pulse output reach the sandbox's
    // server.
    speech_dispatcher_.setProcessEnvironment(environment());
    // Both streams go to one file, which speechd_log() reads when the start fails.
    speech_dispatcher_.setStandardOutputFile(folder_.filePath("speechd.out"));
    speech_dispatcher_.setStandardErrorFile(folder_.filePath("speechd.out"));
    // -L puts speech-dispatcher.log in the folder, where said() reads it. Level 5 is chosen only
    // when texts are to be logged.
    speech_dispatcher_.start("speech-dispatcher",
                             {"-s", "-t", "0", "-C", folder_.filePath("speechd"), "-c", "unix_socket", "-S",
                              folder_.filePath("speechd.sock"), "-P", folder_.filePath("speechd.pid"), "-L",
                              folder_.path(), "-l", texts_logged_ ? "5" : "1"});
    return speech_dispatcher_.waitForStarted() && wait_for_file(folder_.filePath("speechd.sock"), 10000);
}

bool AudioSandbox::start_recorder() {
    recorder_.setProcessEnvironment(environment());
    // The monitor of the null sink carries what was played to it. --raw gives bare PCM with no
    // header, in the layout sound_samples() decodes.
    recorder_.start("parec", {"-d", "kiolan_test.monitor", "--format=s16le", "--channels=1",
                              "--rate=" + QString::number(sample_rate), "--latency-msec=10", "--raw"});
    return recorder_.waitForStarted();
}

QByteArray AudioSandbox::speechd_log() const {
    QFile log(folder_.filePath("speechd.out"));
    // Only the last 2000 bytes, enough for a problem text.
    return log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
}

// At its most detailed, speech-dispatcher's log notes each text as it queues
// it: "Queueing message |text| with priority N", the text on several lines
// when it has them.
QStringList AudioSandbox::said() const {
    QFile log(folder_.filePath("speech-dispatcher.log"));
    // No log file, as without texts_logged or before anything ran, gives no texts.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // The lazy capture stops at the first "| with priority" after each opening, so consecutive
    // messages stay separate.
    static const QRegularExpression queued("Queueing message \\|(.*?)\\| with priority",
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    for (const QRegularExpressionMatch &match : queued.globalMatch(QString::fromUtf8(log.readAll())))
        texts << match.captured(1);
    return texts;
}

const QByteArray &AudioSandbox::recorded() {
    // Waits at most 20 ms for new data. recorded_ keeps everything since the start, so a caller
    // can remember a byte offset and scan from it later.
    recorder_.waitForReadyRead(20);
    recorded_ += recorder_.readAllStandardOutput();
    return recorded_;
}

qsizetype AudioSandbox::sound_samples(const QByteArray &pcm, qsizetype from) {
    qsizetype count = 0;
    // from is rounded down to even so samples stay aligned, so 5 starts at byte 4. A trailing odd
    // byte is ignored.
    for (qsizetype i = from & ~qsizetype(1); i + 1 < pcm.size(); i += 2) {
        // Low byte first: 0x2C 0x01 is 300, not sound, while 0x18 0xFC is -1000, which counts.
        const auto sample = static_cast<qint16>(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8));
        count += std::abs(sample) > sound_level;
    }
    return count;
}

qsizetype AudioSandbox::first_sound(const QByteArray &pcm, qsizetype from) {
    // Same alignment as sound_samples. The result is the even offset of the sample, not a sample
    // index.
    for (qsizetype i = from & ~qsizetype(1); i + 1 < pcm.size(); i += 2) {
        const auto sample = static_cast<qint16>(quint8(pcm[i]) | (quint8(pcm[i + 1]) << 8));
        if (std::abs(sample) > sound_level)
            return i;
    }
    return -1;
}
