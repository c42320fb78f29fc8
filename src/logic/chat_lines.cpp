#include "logic/chat_lines.h"

#include <vector>

namespace {
bool sameLine(const ChatMessagePtr& a, const ChatMessagePtr& b)
{
    if (a == b)
        return true;
    return a && b && sameChatLine(*a, *b);
}
} // namespace

bool sameChatLine(const ChatMessage& a, const ChatMessage& b)
{
    return a.text == b.text && a.name == b.name && a.playerId == b.playerId;
}

ChatLinesChange chatLinesChange(const QList<ChatMessagePtr>& before, const QList<ChatMessagePtr>& after)
{
    const qsizetype n = before.size();
    const qsizetype m = after.size();
    // The common case first: the same lines, as every room state without a new message
    // brings them.
    if (n == m) {
        qsizetype i = 0;
        while (i < n && sameLine(before[i], after[i]))
            ++i;
        if (i == n)
            return {int(n), 0, 0};
    }
    // The longest end of `before` that is a start of `after`: a string search (Knuth,
    // Morris, Pratt) for `after` over `before`, whose state at the end of `before` is that
    // length.
    std::vector<qsizetype> fallback(size_t(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && !sameLine(after[i], after[k]))
            k = fallback[size_t(k - 1)];
        if (sameLine(after[i], after[k]))
            ++k;
        fallback[size_t(i)] = k;
    }
    qsizetype matched = 0;
    for (qsizetype i = 0; i < n && m > 0; ++i) {
        if (matched == m)
            matched = fallback[size_t(matched - 1)];
        while (matched > 0 && !sameLine(before[i], after[matched]))
            matched = fallback[size_t(matched - 1)];
        if (sameLine(before[i], after[matched]))
            ++matched;
    }
    return {int(matched), int(n - matched), int(m - matched)};
}
