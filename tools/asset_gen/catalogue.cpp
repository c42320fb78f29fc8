/*
 * Builds the fixed list of character faces the generator draws: aggregate-initialised CardFace
 * values, followed by seven dwarf faces added in a loop. Each entry pairs a scan path under one of
 * two folders with a name, a kind, a cost code, small numbers, a short ability line and an emblem.
 * The cost codes are the strings costTokens parses, and a code it does not recognise would be
 * printed verbatim in the cost strip. The returned list keeps the order of the entries.
 */
#include "catalogue.h"

QVector<CardFace> cardFaces()
{
    using K = CardKind;
    using E = Emblem;
    // Base scans and extension scans live in separate folders; the two Grim Reaper entries, for
    // instance, use one of each.
    const QString c = QStringLiteral("assets/scans/characters/");
    const QString x = QStringLiteral("assets/scans/characters_ext/");
    // Figures that appear twice, such as Stone Golem or Goblin Pair, differ in the second-to-last
    // value, 0 for the first print and 1 for the second. Score and None entries carry an empty
    // ability line.
    QVector<CardFace> faces = {
        {c + "sage-of-dawn_01.webp", "Sage of Dawn", K::Blue, "sumThree10", 1, 0, "1 = 8", E::Sun, 0, 0},
        {c + "fire-goblin_01.webp", "Fire Goblin", K::Blue, "seq333", 1, 0, "3 = any", E::Flame, 0, 0},
        {c + "alchemist_01.webp", "Alchemist", K::Blue, "seq357", 1, 1, "\u25C6 \u2212 1", E::Flask, 0, 0},
        {c + "snow-princess_01.webp", "Snow Princess", K::Blue, "seq2", 0, 1, "2 = \u25C6", E::Snowflake, 0,
         0},
        {c + "mad-hatter_01.webp", "Mad Hatter", K::Blue, "straight5", 2, 0, "swap first", E::TopHat, 0, 0},
        {c + "bandana-scout_01.webp", "Bandana Scout", K::Blue, "seq45678", 1, 0, "+1 action", E::Compass, 0,
         0},
        {c + "grim-reaper_01.webp", "Grim Reaper", K::Blue, "seq18", 1, 0, "redraw all", E::Scythe, 0, 0},
        {x + "grim-reaper_ext.webp", "Grim Reaper", K::Blue, "seq1188", 1, 0, "redraw some", E::Scythe, 1, 0},
        {c + "bat-monkey_01.webp", "Bat Monkey", K::Blue, "sumCards10", 1, 0, "hand +1", E::Bat, 0, 0},
        {c + "wizard-double-one_01.webp", "Wizard", K::Blue, "straight3", 1, 0, "peek deck", E::WizardHat, 0,
         0},
        {c + "bonus-pearl-phoenix-8_01.webp", "Phoenix", K::Blue, "seq88", 0, 0, "bonus 8", E::Phoenix, 0, 8},
        {c + "white-dragon_01.webp", "White Dragon", K::Blue, "seq1111", 0, 0, "bonus any", E::Dragon, 0, 0},
        {c + "archmage_01.webp", "Archmage", K::Red, "sumThree7", 1, 0, "discard portal", E::Staff, 0, 0},
        {x + "archmage_05.webp", "Archmage", K::Red, "sumCustom:3:9", 1, 0, "give portal", E::Staff, 1, 0},
        {c + "shadow-thief_01.webp", "Shadow Thief", K::Red, "twoPairs", 2, 0, "next +1 action", E::Dagger, 0,
         0},
        {c + "mind-witch_01.webp", "Mind Witch", K::Red, "seq567", 1, 0, "peek hand", E::Eye, 0, 0},
        {c + "stone-golem_01.webp", "Stone Golem", K::Red, "seq1357", 2, 0, "+3 actions", E::Golem, 0, 0},
        {c + "stone-golem_02.webp", "Stone Golem", K::Red, "seq2468", 2, 0, "+3 actions", E::Golem, 1, 0},
        {c + "will-o-wisp_01.webp", "Will-o'-the-Wisp", K::Red, "triple4or5", 3, 0, "stealable", E::Wisp, 0,
         0},
        {c + "will-o-wisp_02.webp", "Will-o'-the-Wisp", K::Red, "triple3or6", 3, 0, "stealable", E::Wisp, 1,
         0},
        {c + "cat-trickster_01.webp", "Cat Trickster", K::Red, "seq345", 1, 0, "reclaim pearl", E::Cat, 0, 0},
        {x + "tree-giant_02.webp", "Tree Giant", K::None, "same5", 5, 0, "", E::Tree, 1, 0},
        {c + "goblin-pair_01.webp", "Goblin Pair", K::Score, "same2", 1, 0, "", E::Goblins, 0, 0},
        {c + "goblin-pair_02.webp", "Goblin Pair", K::Score, "same2", 1, 0, "", E::Goblins, 1, 0},
        {c + "same-three_01.webp", "Same Three", K::Score, "same3", 2, 0, "", E::Triangles, 0, 0},
        {c + "tree-giant_01.webp", "Tree Giant", K::Score, "same4", 3, 0, "", E::Tree, 0, 0},
        {c + "even-trio_01.webp", "Even Trio", K::Score, "threeEven", 1, 1, "", E::EvenSquares, 0, 0},
        {c + "odd-trio_01.webp", "Odd Trio", K::Score, "threeOdd", 1, 1, "", E::OddCircles, 0, 0},
        {c + "pair-and-sixes_01.webp", "Pair and Sixes", K::Score, "pairAndPair6", 2, 1, "", E::Dice, 0, 0},
        {c + "conan-sum-20_01.webp", "Conan", K::Score, "sumCards20", 2, 0, "", E::Sword, 0, 0},
        {c + "ugly-giant_01.webp", "Ugly Giant", K::Score, "seq6688", 3, 0, "", E::Club, 0, 0},
        {c + "little-red-riding-hood_01.webp", "Little Red Riding Hood", K::Score, "seq7788", 3, 1, "",
         E::Hood, 0, 0},
        {c + "falcon-lord_01.webp", "Falcon Lord", K::Score, "seq7777", 4, 0, "", E::Falcon, 0, 0},
        {c + "twin-sentinels_01.webp", "Twin Sentinels", K::Score, "seq88", 2, 0, "", E::Towers, 0, 0},
        {c + "lion-king_01.webp", "Lion King", K::Score, "seq8888", 5, 0, "", E::Lion, 0, 0},
        {c + "unicorn_01.webp", "Unicorn", K::Score, "seq1234", 1, 2, "", E::Unicorn, 0, 0},
        {c + "hook-captain_01.webp", "Hook Captain", K::Score, "seq222Diamond", 3, 0, "", E::Hook, 0, 0},
    };
    // Seven dwarfs, n = 1..7. Each has the cost seq followed by n twice (seq33 for n = 3), a hint
    // naming its bonus, and n − 1 and n as its last two values.
    for (int n = 1; n <= 7; ++n) {
        faces.append({c + QStringLiteral("bonus-pearl-dwarf-%1_01.webp").arg(n), "Dwarf", K::Blue,
                      QStringLiteral("seq%1%1").arg(n), 1, 0, QStringLiteral("bonus %1").arg(n), E::Dwarf,
                      n - 1, n});
    }
    return faces;
}
