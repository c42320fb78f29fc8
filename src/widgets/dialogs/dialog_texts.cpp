/*
 * Maps each DialogText to its text through tr4, whose arguments are given in Korean, English,
 * Japanese and Chinese.
 */
#include "widgets/dialogs/dialog_texts.h"

#include "l10n/app_localizations.h"

QString dialogText(DialogText text)
{
    switch (text) {
    case DialogText::CostLabel:
        return tr4(QStringLiteral("비용"), QStringLiteral("Cost"), QStringLiteral("コスト"),
                   QStringLiteral("费用"));
    case DialogText::DiaLabel:
        return tr4(QStringLiteral("다이아"), QStringLiteral("Dia"), QStringLiteral("ダイヤ"),
                   QStringLiteral("钻石"));
    case DialogText::Empty:
        return tr4(QStringLiteral("비어 있음"), QStringLiteral("Empty"), QStringLiteral("空き"),
                   QStringLiteral("空"));
    case DialogText::ConfirmOk:
        return tr4(QStringLiteral("확인"), QStringLiteral("OK"), QStringLiteral("OK"), QStringLiteral("OK"));
    case DialogText::Cancel:
        return tr4(QStringLiteral("취소"), QStringLiteral("Cancel"), QStringLiteral("キャンセル"),
                   QStringLiteral("取消"));
    }
    // This is reached only for a value outside the listed enumerators, such as a cast integer, and
    // gives an empty string.
    return {};
}
