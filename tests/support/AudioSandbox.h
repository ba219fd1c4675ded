#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// A sound system of the test's own, with no sound card: a PulseAudio server
// whose only output is a null sink, speech-dispatcher speaking French through
// it with espeak-ng, and parec recording what the sink plays (16-bit mono at
// sample_rate). The programs a test starts reach both through environment().
class AudioSandbox {
public:
    static constexpr int sample_rate = 16000;
    // A sample beyond this is sound; the null sink's silence is 0.
    static constexpr int sound_level = 500;

    // Whether the programs it runs are installed.
    static bool installed();

    // With texts_logged, speech-dispatcher notes every text it is given (said()).
    explicit AudioSandbox(bool texts_logged = false);
    ~AudioSandbox();
    AudioSandbox(const AudioSandbox &) = delete;
    AudioSandbox &operator=(const AudioSandbox &) = delete;

    bool ready() const { return problem_.isEmpty(); }
    // What did not start, when it is not ready.
    const QString &problem() const { return problem_; }
    // The caller's environment with the sandbox's audio server and speech.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // What was recorded from the start, read as far as parec has given it.
    const QByteArray &recorded();
    // The texts given to speech-dispatcher so far, in order (with texts_logged).
    QStringList said() const;

    // Samples above sound_level from that byte on.
    static qsizetype sound_samples(const QByteArray &pcm, qsizetype from = 0);
    // The first byte of a sound sample from that byte on; -1: none.
    static qsizetype first_sound(const QByteArray &pcm, qsizetype from = 0);

private:
    bool start_pulse();
    bool start_speech_dispatcher();
    bool start_recorder();
    QByteArray speechd_log() const;

    QTemporaryDir folder_;
    QProcess pulse_;
    QProcess speech_dispatcher_;
    QProcess recorder_;
    QByteArray recorded_;
    QString problem_;
    bool texts_logged_;
};
