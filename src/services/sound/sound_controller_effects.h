#pragma once

#include <array>
#include <cstddef>

// The game's sound effects, in the order they are loaded.
enum class SoundEffect {
    Flip,
    Activate,
    Start,
    Win,
    Lost,
    Dice,
    Turn,
    MyTurn,
    Swap,
    Popup,
    Sad,
    Tick,
    Message,
    Online,
    Warning,
    Chime,
};

struct SoundEffectInfo {
    SoundEffect effect;
    // The effect's name in console lines ("my turn").
    const char* name;
    const char* assetPath;
    // Without every required effect the controller stays silent; an optional one that fails
    // to load only silences itself.
    bool required;
};

inline constexpr std::array<SoundEffectInfo, 16> kSoundEffects{{
    {SoundEffect::Flip, "flip", "assets/sounds/card_flip.mp3", true},
    {SoundEffect::Activate, "activate", "assets/sounds/activate.mp3", true},
    {SoundEffect::Start, "start", "assets/sounds/start.mp3", true},
    {SoundEffect::Win, "win", "assets/sounds/win.mp3", true},
    {SoundEffect::Lost, "lost", "assets/sounds/lose.mp3", true},
    {SoundEffect::Dice, "dice", "assets/sounds/dice.mp3", true},
    {SoundEffect::Turn, "turn", "assets/sounds/turn.mp3", true},
    {SoundEffect::MyTurn, "my turn", "assets/sounds/my_turn.mp3", true},
    {SoundEffect::Swap, "swap", "assets/sounds/swap.mp3", true},
    {SoundEffect::Popup, "popup", "assets/sounds/popup.mp3", true},
    {SoundEffect::Sad, "sad", "assets/sounds/sad.mp3", true},
    {SoundEffect::Tick, "tick", "assets/sounds/ticktick.mp3", true},
    {SoundEffect::Message, "message", "assets/sounds/message.mp3", false},
    {SoundEffect::Online, "online", "assets/sounds/online.mp3", false},
    {SoundEffect::Warning, "warning", "assets/sounds/warning_sound.mp3", false},
    {SoundEffect::Chime, "chime", "assets/sounds/chime.mp3", false},
}};

inline constexpr int kRequiredSoundEffectCount = 12;

inline constexpr const SoundEffectInfo& soundEffectInfo(SoundEffect effect)
{
    return kSoundEffects[std::size_t(effect)];
}
