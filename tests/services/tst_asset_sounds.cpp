#include "platform/asset_files.h"
#include "support/assets_fixture.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QtTest>

#include <cstdlib>

// The shipped sound effects load from memory and play in the audio engine the program uses.
class TestAssetSounds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadsAndPlays_data();
    void loadsAndPlays();

private:
    int m_rate = 0;
    int m_channels = 0;
};

void TestAssetSounds::initTestCase()
{
    AssetFiles::setRootFolder(sourceAssetRoot());
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    QCOMPARE(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    QVERIFY2(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, Mix_GetError());
    QCOMPARE(Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024), 0);
    Uint16 format = 0;
    QVERIFY(Mix_QuerySpec(&m_rate, &format, &m_channels));
    QCOMPARE(format, Uint16(AUDIO_S16SYS));
}

void TestAssetSounds::cleanupTestCase()
{
    while (Mix_QuerySpec(nullptr, nullptr, nullptr))
        Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TestAssetSounds::loadsAndPlays_data()
{
    QTest::addColumn<QString>("path");
    for (const char* name :
         {"card_flip", "activate", "start", "win", "lose", "dice", "turn", "my_turn", "swap", "popup", "sad",
          "ticktick", "message", "online", "warning_sound", "chime"})
        QTest::newRow(name) << QStringLiteral("assets/sounds/%1.mp3").arg(QLatin1String(name));
}

void TestAssetSounds::loadsAndPlays()
{
    QFETCH(QString, path);
    const std::optional<QByteArray> bytes = AssetFiles::read(path);
    QVERIFY(bytes.has_value());
    QVERIFY(bytes->size() > 500);
    // An MPEG audio file, as its name says: an ID3 tag or a layer III frame header first.
    const auto b0 = quint8(bytes->at(0));
    const auto b1 = quint8(bytes->at(1));
    QVERIFY2(bytes->startsWith("ID3") || (b0 == 0xFF && (b1 & 0xE6) == 0xE2), qPrintable(path));
    QVERIFY2(bytes->size() < 64 * 1024, "a short effect stays small");
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->constData(), int(bytes->size())), 1);
    QVERIFY2(chunk, Mix_GetError());

    // Short, audible, never clipped.
    const int frames = int(chunk->alen / (2 * m_channels));
    const double seconds = double(frames) / m_rate;
    QVERIFY2(seconds > 0.1 && seconds < 2.0, qPrintable(QString::number(seconds)));
    const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
    int peak = 0;
    double sum = 0;
    for (int i = 0; i < frames * m_channels; ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
        sum += double(samples[i]) * samples[i];
    }
    const double rmsDb = 20 * std::log10(std::sqrt(sum / (frames * m_channels)) / 32768.0);
    QVERIFY2(peak < 32000, qPrintable(QStringLiteral("peak %1").arg(peak)));
    QVERIFY2(peak > 8000, qPrintable(QStringLiteral("peak %1").arg(peak)));
    // Loudness within a few dB of the others (over the whole effect, tail included).
    QVERIFY2(rmsDb > -27 && rmsDb < -15, qPrintable(QStringLiteral("rms %1 dB").arg(rmsDb)));

    const int channel = Mix_PlayChannel(-1, chunk, 0);
    QVERIFY2(channel >= 0, Mix_GetError());
    QVERIFY(Mix_Playing(channel));
    Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);
}

QTEST_GUILESS_MAIN(TestAssetSounds)
#include "tst_asset_sounds.moc"
