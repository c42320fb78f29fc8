#pragma once

#include <QString>
#include <QVector>

// The characters whose card faces the generator draws, one entry per image file.
enum class CardKind { blue, red, score, none };

enum class Emblem {
    sun,
    flame,
    flask,
    snowflake,
    topHat,
    compass,
    scythe,
    bat,
    wizardHat,
    dwarf,
    phoenix,
    dragon,
    staff,
    dagger,
    eye,
    golem,
    wisp,
    cat,
    tree,
    goblins,
    triangles,
    evenSquares,
    oddCircles,
    dice,
    sword,
    club,
    hood,
    falcon,
    towers,
    lion,
    unicorn,
    hook,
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
