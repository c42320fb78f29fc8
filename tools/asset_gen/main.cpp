// vendral_asset_gen: draws the card art, synthesises the sound effects and writes the
// protected form of the images under assets/scans/.
//
//   vendral_asset_gen images <assets folder> [--plain]   every image (protected unless --plain)
//   vendral_asset_gen sounds <folder>                    the sound effects as WAV files
//   vendral_asset_gen protect <plain file> <out file>    one file into the protected form
//   vendral_asset_gen unprotect <file> <out file>        back to the plain bytes
//   vendral_asset_gen sheet <assets folder> <out.png>    every card face on one page, for review
//   vendral_asset_gen render <file> <out.png>            one image file (protected or plain) as PNG
//   vendral_asset_gen gallery <folder> <out.png>         every image under a folder, for review

#include "art.h"
#include "sounds.h"

#include "services/assets/asset_crypto.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

namespace {

// All messages go through one function-static stream on stderr, so every caller shares it; each
// message ends with Qt::endl, which also flushes it.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so a path such as scans/pearls/pearl_1.webp can be written
    // into an empty output folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure just like a failed open; either way the error is printed
    // and false is returned.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        err() << "cannot write " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    return true;
}

// Encodes into memory rather than to a file, so the bytes can be protected before they reach disk;
// an empty array signals failure.
QByteArray encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        err() << "cannot encode " << format << ": " << writer.errorString() << Qt::endl;
        return {};
    }
    return bytes;
}

// Collects every generated image under one output folder and keeps a running count and byte total
// for the summary line in images().
struct Writer {
    QString root;
    bool plain = false;
    int count = 0;
    qint64 bytes = 0;

    bool image(const QString& assetPath, const QImage& img, int quality = 82)
    {
        // The extension picks the codec: only .png paths become PNG, and everything else becomes
        // WebP.
        const bool png = assetPath.endsWith(QLatin1String(".png"));
        QByteArray data = encode(img, png ? "png" : "webp", quality);
        if (data.isEmpty())
            return false;
        // Only scans are protected; the app icon under assets/icon/ is always written as a plain
        // PNG.
        if (!plain && assetPath.startsWith(QLatin1String("assets/scans/")))
            data = AssetCrypto::encryptWithHeader(data);
        // Counted before the write, so a file that fails to write still appears in the totals; the
        // byte total uses the size after protection.
        ++count;
        bytes += data.size();
        // The "assets/" prefix is cut off because root is the assets folder itself, e.g. root
        // "out" and "assets/scans/backs/pearl_back.webp" give "out/scans/backs/pearl_back.webp".
        return writeFile(QDir(root).filePath(assetPath.mid(int(qstrlen("assets/")))), data);
    }
};

int images(const QString& root, bool plain)
{
    // Every scan is WebP, so the run stops before drawing anything if this Qt build cannot write
    // it.
    if (!QImageWriter::supportedImageFormats().contains("webp")) {
        err() << "this Qt has no WebP writer (install the Qt image-formats plugins)" << Qt::endl;
        return 1;
    }
    Writer w{root, plain};
    // Failures are ANDed rather than returned at once, so one bad image does not stop the rest
    // from being written.
    bool ok = true;
    for (const CardFace& face : cardFaces())
        ok &= w.image(face.path, drawCharacterFace(face));
    for (int v = 1; v <= 8; ++v) {
        ok &= w.image(QStringLiteral("assets/scans/pearls/pearl_%1.webp").arg(v), drawPearl(v, false));
        ok &= w.image(QStringLiteral("assets/scans/pearls/pearl_%1_swap.webp").arg(v), drawPearl(v, true));
    }
    ok &= w.image(QStringLiteral("assets/scans/backs/pearl_back.webp"), drawPearlBack());
    ok &= w.image(QStringLiteral("assets/scans/backs/character_back.webp"), drawCharacterBack());
    // The optional third argument overrides the default WebP quality of 82; the large opaque table
    // cloth uses 70.
    ok &= w.image(QStringLiteral("assets/scans/backs/table_back.webp"), drawTableBack(), 70);
    for (int n = 1; n <= 5; ++n)
        ok &= w.image(QStringLiteral("assets/scans/portals/portal_%1.webp").arg(n), drawPortal(n), 78);
    ok &=
        w.image(QStringLiteral("assets/scans/portals/first_player_marker.webp"), drawFirstPlayerMarker(), 90);
    ok &= w.image(QStringLiteral("assets/icon/app_icon.png"), drawAppIcon(512));
    err() << w.count << " images, " << w.bytes / 1024 << " KiB" << (plain ? " (plain)" : "") << Qt::endl;
    return ok ? 0 : 1;
}

int sounds(const QString& folder)
{
    bool ok = true;
    for (const SoundEffect& s : synthesiseSounds())
        ok &= writeFile(QDir(folder).filePath(s.fileName + QStringLiteral(".wav")), wavBytes(s.samples));
    return ok ? 0 : 1;
}

int transform(const QString& in, const QString& out, bool protect)
{
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        err() << "cannot read " << in << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    const QByteArray bytes = file.readAll();
    if (protect)
        return writeFile(out, AssetCrypto::encryptWithHeader(bytes)) ? 0 : 1;
    // An empty optional means the input did not decrypt; it is reported as not protected and the
    // exit code is 1.
    const std::optional<QByteArray> plain = AssetCrypto::decryptWithHeader(bytes);
    if (!plain) {
        err() << in << " is not a protected file" << Qt::endl;
        return 1;
    }
    return writeFile(out, *plain) ? 0 : 1;
}

int sheet(const QString& root, const QString& out)
{
    const QVector<CardFace> faces = cardFaces();
    const int cols = 8, cellW = kCardW / 2 + 12, cellH = kCardH / 2 + 12;
    // Rounds up, e.g. 20 faces in 8 columns give 3 rows, and the last row may be only partly
    // filled.
    const int rows = int((faces.size() + cols - 1) / cols);
    QImage page(cols * cellW, rows * cellH, QImage::Format_RGB32);
    page.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&page);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < faces.size(); ++i) {
        QFile file(QDir(root).filePath(faces[i].path.mid(int(qstrlen("assets/")))));
        QImage img;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // Tries decryption first and falls back to the raw bytes, so both protected and
            // --plain output can be reviewed; a missing or undecodable face shows as a red cell.
            img.loadFromData(AssetCrypto::decryptWithHeader(bytes).value_or(bytes));
        }
        const QRect cell((i % cols) * cellW + 6, (i / cols) * cellH + 6, kCardW / 2, kCardH / 2);
        if (img.isNull())
            p.fillRect(cell, Qt::red);
        else
            p.drawImage(cell, img.scaled(cell.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    p.end();
    return page.save(out) ? 0 : 1;
}

QImage readAny(const QString& path)
{
    QFile file(path);
    QImage img;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Same fallback as sheet: protected files decode after decryption and plain ones from
        // their own bytes; on any failure the image stays null.
        img.loadFromData(AssetCrypto::decryptWithHeader(bytes).value_or(bytes));
    }
    return img;
}

int gallery(const QString& folder, const QString& out)
{
    QStringList files;
    // Searches subfolders too; sorting afterwards gives a stable order that does not depend on the
    // directory listing.
    QDirIterator it(folder, {QStringLiteral("*.webp"), QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    const int cell = 300, cols = 5;
    const int rows = int((files.size() + cols - 1) / cols);
    // With no files rows is 0, and max keeps the page one cell high so that it can still be saved.
    QImage page(cols * cell, std::max(1, rows) * cell, QImage::Format_RGB32);
    page.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&page);
    for (int i = 0; i < files.size(); ++i) {
        const QImage img = readAny(files[i]);
        const QRect box((i % cols) * cell + 6, (i / cols) * cell + 6, cell - 12, cell - 12);
        if (img.isNull()) {
            p.fillRect(box, Qt::red);
            continue;
        }
        // Scales to fit the box while keeping the aspect ratio and anchors the image at the box's
        // top-left corner rather than centring it.
        const QSize size = img.size().scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(box.topLeft(), size),
                    img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    p.end();
    return page.save(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform lets QGuiApplication start, and fonts and QPainter work, without a
    // display; a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops the program name; value(0) gives an empty command when there are no arguments, which
    // falls through to the usage message.
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("images") && args.size() >= 2)
        return images(args[1], args.contains(QStringLiteral("--plain")));
    if (command == QLatin1String("sounds") && args.size() == 2)
        return sounds(args[1]);
    if ((command == QLatin1String("protect") || command == QLatin1String("unprotect")) && args.size() == 3)
        return transform(args[1], args[2], command == QLatin1String("protect"));
    if (command == QLatin1String("render") && args.size() == 3) {
        QFile file(args[1]);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        QImage img;
        // Uses the decrypted bytes if the file is protected and the raw bytes otherwise; exits
        // with 1 if neither decodes or the save fails.
        img.loadFromData(AssetCrypto::decryptWithHeader(bytes).value_or(bytes));
        return !img.isNull() && img.save(args[2]) ? 0 : 1;
    }
    if (command == QLatin1String("gallery") && args.size() == 3)
        return gallery(args[1], args[2]);
    if (command == QLatin1String("sheet") && args.size() == 3)
        return sheet(args[1], args[2]);
    err() << "usage: vendral_asset_gen images <assets folder> [--plain] | sounds <folder> | "
             "protect <in> <out> | unprotect <in> <out>"
          << Qt::endl;
    return 2;
}
