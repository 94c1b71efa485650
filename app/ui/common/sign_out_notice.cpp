/*
 * Turns the answer of a sign-out into a yes or no, a text for the user and a move to the sign-in
 * page. An UnfinishedSignOut error is the special case throughout: it counts as signed out, and
 * its leftovers make up the notice. The notice is then passed to one of the show functions.
 */
#include "ui/common/sign_out_notice.h"

#include "domain/exceptions/unfinished_sign_out.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/login/login_page.h"

#include <QStringList>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// Null for a success and for every other kind of error.
const UnfinishedSignOut* unfinished(const Result<bool>& result)
{
    return result.isError() ? result.getError().as<UnfinishedSignOut>() : nullptr;
}

} // namespace

bool SignOutNotice::signedOut(const Result<bool>& result)
{
    // A success holding false still means signed in, as does an error of another kind.
    return (result.isSuccess() && result.value()) || unfinished(result);
}

QString SignOutNotice::leftBehind(const Result<bool>& result)
{
    const UnfinishedSignOut* left = unfinished(result);
    if (!left || left->leftovers().isEmpty()) return {};
    QStringList names;
    for (UnfinishedSignOut::Leftover leftover : left->leftovers()) {
        switch (leftover) {
        case UnfinishedSignOut::Leftover::savedAccount: names << strings().leftoverSavedAccount(); break;
        case UnfinishedSignOut::Leftover::offlineLists: names << strings().leftoverOfflineLists(); break;
        case UnfinishedSignOut::Leftover::accountFiles: names << strings().leftoverAccountFiles(); break;
        }
    }
    const QString said = left->noted() ? strings().signOutUnfinished() : strings().signOutUnfinishedUnnoted();
    // Two leftovers read as the sentence, a space, then "first, second." in the order the error
    // lists them.
    return said + QLatin1Char(' ') + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString SignOutNotice::failed()
{
    return strings().signOutFailed();
}

void SignOutNotice::showSignIn(QWidget* context, const QString& notice)
{
    auto* signIn = new LoginPage();
    // On false the new page is already released, so it must not be touched again.
    if (!NavigationUtils::pushAndRemoveUntil(context, signIn, context)) return;
    if (!notice.isEmpty()) showSnackBar(notice, signIn);
}

void SignOutNotice::showSessionEnded(QWidget* context, const QString& email, const QString& notice)
{
    auto* signIn = new LoginPage();
    // The page gets its message before it is pushed, so it is complete when first shown.
    signIn->showSessionEnded(email);
    if (!NavigationUtils::pushAndRemoveUntil(context, signIn, context)) return;
    // The notice is tied to the new page because the one holding `context` is being removed.
    if (!notice.isEmpty()) showSnackBar(notice, signIn);
}
