#include "catalogue.h"

QVector<CardFace> cardFaces()
{
    using K = CardKind;
    using E = Emblem;
    const QString c = QStringLiteral("assets/scans/characters/");
    const QString x = QStringLiteral("assets/scans/characters_ext/");
    QVector<CardFace> faces = {
        {c + "sage-of-dawn_01.webp", "Sage of Dawn", K::blue, "sumThree10", 1, 0, "1 = 8", E::sun, 0, 0},
        {c + "fire-goblin_01.webp", "Fire Goblin", K::blue, "seq333", 1, 0, "3 = any", E::flame, 0, 0},
        {c + "alchemist_01.webp", "Alchemist", K::blue, "seq357", 1, 1, "\u25C6 \u2212 1", E::flask, 0, 0},
        {c + "snow-princess_01.webp", "Snow Princess", K::blue, "seq2", 0, 1, "2 = \u25C6", E::snowflake, 0,
         0},
        {c + "mad-hatter_01.webp", "Mad Hatter", K::blue, "straight5", 2, 0, "swap first", E::topHat, 0, 0},
        {c + "bandana-scout_01.webp", "Bandana Scout", K::blue, "seq45678", 1, 0, "+1 action", E::compass, 0,
         0},
        {c + "grim-reaper_01.webp", "Grim Reaper", K::blue, "seq18", 1, 0, "redraw all", E::scythe, 0, 0},
        {x + "grim-reaper_ext.webp", "Grim Reaper", K::blue, "seq1188", 1, 0, "redraw some", E::scythe, 1, 0},
        {c + "bat-monkey_01.webp", "Bat Monkey", K::blue, "sumCards10", 1, 0, "hand +1", E::bat, 0, 0},
        {c + "wizard-double-one_01.webp", "Wizard", K::blue, "straight3", 1, 0, "peek deck", E::wizardHat, 0,
         0},
        {c + "bonus-pearl-phoenix-8_01.webp", "Phoenix", K::blue, "seq88", 0, 0, "bonus 8", E::phoenix, 0, 8},
        {c + "white-dragon_01.webp", "White Dragon", K::blue, "seq1111", 0, 0, "bonus any", E::dragon, 0, 0},
        {c + "archmage_01.webp", "Archmage", K::red, "sumThree7", 1, 0, "discard portal", E::staff, 0, 0},
        {x + "archmage_05.webp", "Archmage", K::red, "sumCustom:3:9", 1, 0, "give portal", E::staff, 1, 0},
        {c + "shadow-thief_01.webp", "Shadow Thief", K::red, "twoPairs", 2, 0, "next +1 action", E::dagger, 0,
         0},
        {c + "mind-witch_01.webp", "Mind Witch", K::red, "seq567", 1, 0, "peek hand", E::eye, 0, 0},
        {c + "stone-golem_01.webp", "Stone Golem", K::red, "seq1357", 2, 0, "+3 actions", E::golem, 0, 0},
        {c + "stone-golem_02.webp", "Stone Golem", K::red, "seq2468", 2, 0, "+3 actions", E::golem, 1, 0},
        {c + "will-o-wisp_01.webp", "Will-o'-the-Wisp", K::red, "triple4or5", 3, 0, "stealable", E::wisp, 0,
         0},
        {c + "will-o-wisp_02.webp", "Will-o'-the-Wisp", K::red, "triple3or6", 3, 0, "stealable", E::wisp, 1,
         0},
        {c + "cat-trickster_01.webp", "Cat Trickster", K::red, "seq345", 1, 0, "reclaim pearl", E::cat, 0, 0},
        {x + "tree-giant_02.webp", "Tree Giant", K::none, "same5", 5, 0, "", E::tree, 1, 0},
        {c + "goblin-pair_01.webp", "Goblin Pair", K::score, "same2", 1, 0, "", E::goblins, 0, 0},
        {c + "goblin-pair_02.webp", "Goblin Pair", K::score, "same2", 1, 0, "", E::goblins, 1, 0},
        {c + "same-three_01.webp", "Same Three", K::score, "same3", 2, 0, "", E::triangles, 0, 0},
        {c + "tree-giant_01.webp", "Tree Giant", K::score, "same4", 3, 0, "", E::tree, 0, 0},
        {c + "even-trio_01.webp", "Even Trio", K::score, "threeEven", 1, 1, "", E::evenSquares, 0, 0},
        {c + "odd-trio_01.webp", "Odd Trio", K::score, "threeOdd", 1, 1, "", E::oddCircles, 0, 0},
        {c + "pair-and-sixes_01.webp", "Pair and Sixes", K::score, "pairAndPair6", 2, 1, "", E::dice, 0, 0},
        {c + "conan-sum-20_01.webp", "Conan", K::score, "sumCards20", 2, 0, "", E::sword, 0, 0},
        {c + "ugly-giant_01.webp", "Ugly Giant", K::score, "seq6688", 3, 0, "", E::club, 0, 0},
        {c + "little-red-riding-hood_01.webp", "Little Red Riding Hood", K::score, "seq7788", 3, 1, "",
         E::hood, 0, 0},
        {c + "falcon-lord_01.webp", "Falcon Lord", K::score, "seq7777", 4, 0, "", E::falcon, 0, 0},
        {c + "twin-sentinels_01.webp", "Twin Sentinels", K::score, "seq88", 2, 0, "", E::towers, 0, 0},
        {c + "lion-king_01.webp", "Lion King", K::score, "seq8888", 5, 0, "", E::lion, 0, 0},
        {c + "unicorn_01.webp", "Unicorn", K::score, "seq1234", 1, 2, "", E::unicorn, 0, 0},
        {c + "hook-captain_01.webp", "Hook Captain", K::score, "seq222Diamond", 3, 0, "", E::hook, 0, 0},
    };
    for (int n = 1; n <= 7; ++n) {
        faces.append({c + QStringLiteral("bonus-pearl-dwarf-%1_01.webp").arg(n), "Dwarf", K::blue,
                      QStringLiteral("seq%1%1").arg(n), 1, 0, QStringLiteral("bonus %1").arg(n), E::dwarf,
                      n - 1, n});
    }
    return faces;
}
