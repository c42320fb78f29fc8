#include "local_game_deck.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Writes the local game's character deck to the file named on the command line:
//   build/tools/vendral_local_game_deck tests/peer/local_game_deck.json
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: vendral_local_game_deck OUTPUT.json\n";
        return 2;
    }
    QFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(localGameDeckFileText()) < 0 ||
        !out.flush()) {
        err << "vendral_local_game_deck: cannot write " << args.at(1) << ": " << out.errorString() << "\n";
        return 1;
    }
    return 0;
}
