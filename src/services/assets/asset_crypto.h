#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The cipher of the protected image files under "assets/scans/": the 4-byte magic "VRAX"
// followed by the image bytes, each XORed with a 4096-byte key stream. The generator under
// tools/ compiles this same file, so the files it writes and the client that reads them
// cannot drift apart.
//
// This keeps the art from casual copying only: the key stream is built into the program.
class AssetCrypto {
public:
    AssetCrypto() = delete;

    static constexpr int kKeyStreamLength = 4096;
    static constexpr char kMagic[4] = {'V', 'R', 'A', 'X'};

    // The plain payload of a protected file, or nothing when the bytes are not one
    // (fewer than 4 bytes, or another magic).
    static std::optional<QByteArray> decryptWithHeader(const QByteArray& bytes);

    // The protected form of plain bytes: the magic, then the payload combined with the stream.
    static QByteArray encryptWithHeader(const QByteArray& plain);

    // bytes[i] XOR stream[i mod 4096], with the stream of this build (made once per run).
    static QByteArray xorWithKey(const QByteArray& bytes);

    // The stream of this build's pass phrase and fallback seed.
    static const QByteArray& expandKey();

    // The stream for any pass phrase and fallback seed: 32-bit FNV-1a of the UTF-8 phrase
    // seeds a 13/17/5 xorshift; each step's bits 16..23 give one byte.
    static QByteArray keyStreamFor(const QByteArray& passPhraseUtf8, std::uint32_t fallbackSeed);
    static QByteArray xorWith(const QByteArray& bytes, const QByteArray& keyStream);
};
