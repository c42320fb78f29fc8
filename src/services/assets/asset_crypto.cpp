/*
 * Builds the key stream for protected image files and applies it to their bytes. keyStreamFor
 * hashes the pass phrase with FNV-1a and runs a xorshift generator from that hash; expandKey makes
 * this build's stream once. encryptWithHeader and decryptWithHeader add or check the 4-byte magic
 * around xorWithKey, and since XOR with the same stream undoes itself, one routine serves both
 * directions.
 */
#include "services/assets/asset_crypto.h"

#include <vendral/asset_settings.h>

QByteArray AssetCrypto::keyStreamFor(const QByteArray& passPhraseUtf8, std::uint32_t fallbackSeed)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : passPhraseUtf8) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    // Xorshift maps a zero state to zero on every step, so a zero hash is replaced by the fallback
    // seed.
    std::uint32_t state = hash != 0 ? hash : fallbackSeed;

    QByteArray stream(kKeyStreamLength, Qt::Uninitialized);
    for (int i = 0; i < kKeyStreamLength; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        stream[i] = static_cast<char>((state >> 16) & 0xFFu);
    }
    return stream;
}

const QByteArray& AssetCrypto::expandKey()
{
    // Made once per run at first use, kept to the end of the run.
    static const QByteArray keyStream =
        keyStreamFor(QByteArray(vendral::assets::kPassPhrase), vendral::assets::kFallbackSeed);
    return keyStream;
}

QByteArray AssetCrypto::xorWith(const QByteArray& bytes, const QByteArray& keyStream)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    const qsizetype period = keyStream.size();
    // An empty stream returns the input unchanged, which also keeps i % period from dividing by
    // zero.
    if (period == 0)
        return bytes;
    const char* in = bytes.constData();
    const char* key = keyStream.constData();
    char* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = static_cast<char>(in[i] ^ key[i % period]);
    return out;
}

QByteArray AssetCrypto::xorWithKey(const QByteArray& bytes)
{
    return xorWith(bytes, expandKey());
}

std::optional<QByteArray> AssetCrypto::decryptWithHeader(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] != kMagic[i])
            return std::nullopt;
    }
    // A file of exactly the 4 magic bytes yields an empty payload, not nothing.
    return xorWithKey(bytes.mid(4));
}

QByteArray AssetCrypto::encryptWithHeader(const QByteArray& plain)
{
    QByteArray out(kMagic, 4);
    out += xorWithKey(plain);
    return out;
}
