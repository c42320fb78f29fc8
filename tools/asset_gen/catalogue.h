#pragma once

#include <QString>
#include <QVector>

// The characters whose card faces the generator draws, one entry per image file.
enum class CardKind { Blue, Red, Score, None };

enum class Emblem {
    Sun,
    Flame,
    Flask,
    Snowflake,
    TopHat,
    Compass,
    Scythe,
    Bat,
    WizardHat,
    Dwarf,
    Phoenix,
    Dragon,
    Staff,
    Dagger,
    Eye,
    Golem,
    Wisp,
    Cat,
    Tree,
    Goblins,
    Triangles,
    EvenSquares,
    OddCircles,
    Dice,
    Sword,
    Club,
    Hood,
    Falcon,
    Towers,
    Lion,
    Unicorn,
    Hook,
};

struct CardFace {
    QString path; // asset path under assets/
    QString name; // printed name
    CardKind kind;
    QString costCode; // cost-pattern code
    int points;
    int diamonds;
    QString hint; // short ability line printed on the face ("" for none)
    Emblem emblem;
    int variant; // 0 for the first print, 1.. for alternates of the same figure
    int number;  // the dwarf's bonus pearl (0 otherwise)
};

QVector<CardFace> cardFaces();
