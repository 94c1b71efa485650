/*
 * Defines the keys of the strings table from two macro lists, one of whole texts and one of
 * fragments. Each list takes a macro X and applies it to every name, so the enum, the two counts
 * and the text accessors of StringsBase follow the lists without a second place to edit. A new
 * name in the text list therefore adds an enumerator, raises both counts and creates an accessor,
 * and the tables must then supply its text. A name in the fragment list gets no accessor and is
 * read through StringsBase::text(StringKey) by the members that join it with a value.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Every text of the strings table by name, grouped by the area that shows it.
// X(name) is expanded once per key: the enum below, the accessors of
// StringsBase and the checks of the tables all come from this one list.
// `delete_` is the key "delete" (a C++ keyword).
// clang-format off
#define QUORVIX_STRING_TEXT_KEYS(X) \
    /* Application core, view kit and tray */ \
    X(appName) X(audioCallRecording) X(audioCannotPlay) X(audioNoOutput) X(audioPlaying) X(audioVoiceMessage) X(callingFrom) X(downloadFailed) \
    X(downloadingAudio) X(downloadSuccess) X(filterAction) X(openApp) X(quitApp) X(refreshAction) \
    X(listCannotLoad) X(listLoadsWhenServiceAnswers) \
    X(noProgramForLink) X(noProgramForFile) X(addressNotOpened) X(fileMissing) \
    /* Errors and validation */ \
    X(badRequest) X(contactMustBeUnique) X(forbidden) X(internalServerError) X(invalidCardNumber) \
    X(invalidPhoneNumber) X(longTextMessage) X(notAuthorization) X(notFound) X(notNetworkConnect) \
    X(notValidCredentials) X(notValidEmail) X(notValidTwoFactorCode) X(requiredField) \
    X(fileTypeNotAllowed) \
    X(redirectRefused) X(answerTooLarge) X(downloadTooLarge) X(answerCutShort) \
    /* Shared by several areas */ \
    X(actionCall) X(areYouSure) X(cancel) X(close) X(delete_) X(downloadAction) X(downloading) X(editContact) \
    X(extension) X(firstName) X(incomingCall) X(isTrustedDevice) X(lastName) X(newMessageAction) \
    X(noProcessCallNow) X(notDelivery) X(password) X(save) X(saving) X(searchSenderHint) X(today) X(yesterday) \
    /* Sign-in, verification, required update and home shell */ \
    X(autoStartMessage) X(autoStartNotNow) X(autoStartOpenSettings) X(autoStartTitle) X(code) \
    X(confirmVerificationCode) X(contactsTab) X(enterCodeHint) X(fax) X(forgotPasswordNotification) \
    X(loginBrandSub) X(loginBrandTitle1) X(loginBrandTitle2) X(loginEmailLabel) X(loginFeatureAi) \
    X(loginFeatureAnalytics) X(loginFeatureOmnichannel) X(loginFeatureSecurity) X(loginFeatureVoice) \
    X(loginForgotShort) X(loginProtectedBy) X(loginSignIn) X(loginSubtitle) X(loginWelcomeBack) X(messages) \
    X(networkAvailable) X(networkTooSlowForCalls) X(noAccessNotification) X(noNetwork) X(resendCode) \
    X(resetPasswordRequest) X(resetPasswordRequestInfo1) X(resetPasswordRequestInfo2) X(send) X(sendCode) \
    X(settingsMenu) X(softphoneShortcutHint) X(softphoneTitle) X(twoFactor) X(twoFactorInfo) X(typeEmailHint) \
    X(upgradeApp) X(upgradeInfo1) X(upgradeInfo2) X(verificationCodeInfo) X(verificationCodeInfo2) X(verify) \
    X(yourMobileNumber) X(yourMobileNumberInfo1) X(yourMobileNumberInfo2) X(yourMobileNumberInfo3) \
    X(yourNumberHint) \
    X(signOutUnfinished) X(signOutUnfinishedUnnoted) X(leftoverSavedAccount) X(leftoverOfflineLists) \
    X(leftoverAccountFiles) X(signOutFailed) X(signInLeftoversRemain) \
    X(serviceUnreachableForCalls) X(sessionEnded) \
    /* Telephony: softphone, call screen, parking, transfer, call notifications */ \
    X(accept) X(anErrorOccurred) X(answer) X(callBack) X(callingStatus) X(callWaitingTitle) X(connectingCall) \
    X(callRefusedCallInProgress) X(callRefusedNotRegistered) X(transferFailed) \
    X(callEndedBusy) X(callEndedDeclined) X(callEndedNotFound) X(callEndedUnavailable) \
    X(callEndedRelayUnreachable) X(callEndedMediaFailed) X(callEndedMediaLost) X(callEndedFailed) \
    X(callNoMicrophone) X(callNoAudioOutput) \
    X(connectionUnstable) X(decline) X(dndStatusMsg) X(dndStatusTitle) X(hangUpAction) X(hide) X(hold) \
    X(holdAndAnswer) X(incomingCallsChannel) X(keyPad) X(missedCall) X(missedCallsChannel) X(mute) \
    X(noBluetoothHeadsets) X(onHoldStatus) X(parkAction) X(parkBusy) X(parkCallTitle) X(parkFree) \
    X(parkingTitle) X(parkRetrieve) X(returnToCall) X(sipConnectAction) X(sipConnectionActiveMsg) \
    X(sipConnectionInactiveMsg) X(sipConnectionStatusTitle) X(sipDisconnectAction) X(softphoneDialHint) \
    X(softphoneParkHint) X(swapCallsAction) X(transfer) X(transferExtensions) X(transferMostUsed) \
    X(transferNoMatches) X(transferRecent) \
    /* Call history and contacts */ \
    X(actionPlayRecording) X(actionSendMessage) X(addContact) X(blockContact) X(blockedContactNotification) \
    X(blockNumberDescription) X(blockNumberNotification) X(businessContacts) X(callSearch) \
    X(contactPermissionMessage) X(contactPermissionTitle) X(contactSaved) X(contactTableActions) X(description) \
    X(edit) X(email) X(enterRecipientContactHint) X(enterRecipientNumber) X(extensionsFilter) X(history) \
    X(historyCall) X(historyIncomingCall) X(historyOutgoingCall) X(historyTextMessage) \
    X(newContact) X(no) X(noCalls) X(noCallsInfo) X(notHistory) X(notVoiceMails) X(openSettings) X(phoneNumber) \
    X(quorvixContactNotification) X(recentsTab) X(unblockContact) X(unblockNumberNotification) X(voicemailTab) \
    X(yes) \
    /* Conversations */ \
    X(actionMarkUnread) X(actionPin) X(actionUnpin) X(actionViewInfo) X(addContactsAction) X(campaignStateLabel) \
    X(cannotSendMessages) X(copiedPhoneNumber) X(copiedToClipboard) X(copyAction) X(copyPhoneNumberAction) \
    X(copyText) X(deleteMessage) X(deleteMessageConfirmation) X(downloadMediaConfirm) \
    X(doYouWantToDeleteConversation) X(endOfConversation) X(fileSizeExceeds) X(fileEmpty) X(fileUnreadable) \
    X(fileNotPicture) X(filterAll) X(filterPinned) \
    X(filterUnread) X(maxAttachments) X(noMessageNumber) X(noMessages) X(noMessagesInfo) X(noTemplateAvailable) X(noTextToCopy) \
    X(openLinkAction) X(scheduled) X(selectChannel) X(selectMessageTemplatePageTitle) X(selectTextAction) \
    X(sendEmailAction) X(shareAction) X(textMessage) X(useTemplateAction) X(viewOnMapAction) X(yesDeleteIt) \
    X(linkNotOpened) X(openAction) X(openLinkQuestion) X(selectAllAction) \
    X(linkNamesAUser) \
    X(mailLinkMalformed) X(mailLinkHasFragment) X(mailLinkNotOneAddress) X(mailLinkOtherFields) \
    X(mailLinkControlCharacter) \
    X(copySaved) X(mediaAddressRefused) X(mediaTimedOut) X(saveCopyAction) X(showInFolderAction) \
    X(folderNotShown) \
    X(pictureTooLarge) X(pictureOpenOrSave) \
    X(retryAction) \
    /* Fax */ \
    X(editFaxConfigTitle) X(faxAddFile) X(faxConfigTab) X(faxEmail) X(faxInboxTab) X(faxName) X(faxNotes) \
    X(faxNumber) X(faxOutBoxTab) X(faxRecipientNameInfo) X(faxRecipientNameLabel) X(faxRecipientNumberInfo) \
    X(faxRecipientNumberLabel) X(faxSearch) X(faxUploadFilesInfo) X(from) X(loadingFaxConfiguration) \
    X(noAttachments) X(noAttachmentsWarning) X(noFaxConfiguration) X(noFaxConfigurationInfo) X(noFaxReceived) \
    X(noFaxReceivedInfo) X(noFaxSent) X(optional) X(pages) X(requiredConfigurationFieldInfo) X(resendFaxTitle) \
    X(sendFax) X(sendFaxSuccessInfo1) X(sendFaxSuccessInfo2) X(sendFaxWithoutAttachments) X(sendingNewFax) \
    X(sendNewFaxTitle) X(to) X(unableFaxDocument) X(viewPdf) X(faxFileNotAccepted) X(faxFileTooLarge) \
    X(faxNotAccepted) \
    /* Settings, calling mode, audio devices, security, call reports */ \
    X(advantages) X(allRight) X(appearance) X(audioDevices) X(audioDevicesHint) X(audioDevicesRefresh) \
    X(audioInput) X(audioNoDevices) X(audioOutput) X(audioSystemDefault) X(audioTestBusyInCall) X(audioTestNotStarted) \
    X(audioTestListen) X(audioTestListenHint) X(audioTestMic) X(audioTestMicHint) X(audioTestStop) X(auth2FA) \
    X(auth2FAisActive) X(auth2FAisNoActive) X(backgroundCallsHeadline) X(backgroundCallsIntro) \
    X(backgroundCallsNote) X(backgroundCallsSettings) X(backgroundCallsStep1) X(backgroundCallsStep2) \
    X(backgroundCallsStep3) X(callForwardingExtraInfo) X(callForwardingInfo) X(callForwardingPageTitle) \
    X(callingMode) X(callSummary) X(cellular) X(cellularModeInfo1) X(cellularModeInfo2) X(cellularModeInfo3) \
    X(cellularModeInfo4) X(cellularModeInfo5) X(cellularModeInfo6) X(cellularModeInfo7) X(cellularModeInfo8) \
    X(cellularModeTitle) X(cellularRecommended) X(changingDomain) X(contactSupportBody) X(contactSupportSubject) \
    X(contactUsInfo) X(contactUsPageTitle) X(copyright) X(deviceIsTrusted) X(disadvantages) X(dnd) \
    X(dndOnToastMsgOff) X(dndToastMsgOn) X(enterQuorvixPassword) X(errorValidatingPassword) X(extAbbr) \
    X(extensionSummary) X(faqs) X(filterLabel) X(howItWorks) X(important) X(inbound) X(incomingMessage) \
    X(languageTitle) X(last30Days) X(last7Days) X(legalTermsPageTitle) X(localizedReasonRegister) X(logout) \
    X(myBusinessNumberInfo) X(myBusinessNumberPageTitle) X(myMobilePhone) X(needConfig) X(notConfigured) \
    X(notificationMessageInfo) X(notificationMessageTitle) X(notificationSettings) X(numberRequireVerification) \
    X(off) X(on) X(outbound) X(pasted) X(privacyTermsPageTitle) X(securityConfigTitle) X(smsConfigPageInfo) \
    X(smsConfigPageTitle) X(smsSettingsMenuEntry) X(themeDark) X(themeLight) X(themeSystem) \
    X(themeSystemSubtitle) X(thisMonth) X(typeDestinationNumber) X(version) X(viewDetails) X(voipInternetCalls) \
    X(voipModeInfo1) X(voipModeInfo2) X(voipModeInfo3) X(voipModeInfo4) X(voipModeInfo5) X(voipModeTitle) \
    X(weAreOnline) X(yearToDate) \
    X(noExtensionForUser) X(mobileNumberRequiredForCellular) X(mobileNumberNotVerifiedForCellular) \
    X(callForwardingNotSaved) X(audioDeviceUnavailable) \
    X(billingForAdministrator) \
    X(settingNotSaved) \
    /* Billing */ \
    X(accountNumber) X(accountNumberLabel) X(accountType) X(addNewCreditCard) X(backToInvoices) X(balanceDue) \
    X(bankAccountAchDetails) X(billing) X(canceled) X(cardDetails) X(cardNumber) X(cardNumberLabel) \
    X(companyLabel) X(companyName) X(confirmPayment) X(createdDateLabel) X(creditCard) X(cvv) X(cvvLabel) \
    X(dueDate) X(editPaymentInfo) X(expDateLabel) X(expirationDate) X(invoiceDetails) X(invoices) X(invShort) \
    X(lastNameLabel) X(mmyy) X(nameLabel) X(newAch) X(newCreditCard) X(next) X(numberLabel) X(paid) \
    X(paymentForInvoice) X(paymentMethod) X(paymentMethodRequired) X(paymentsMade) X(paymentsMethods) X(payNow) \
    X(pending) X(recurrent) X(rejected) X(routeNumberLabel) X(routingNumber) X(savePaymentMethod) \
    X(stopRecurringBilling) X(successful) X(thankYouForPayment) X(totalLabel) X(totalPaymentAmount) \
    X(useAutomaticallyLine1) X(useAutomaticallyLine2) X(useBankAccountAch) X(useForRecurringBilling) \
    X(useNewCreditCard) X(zipCode) X(zipCodeLabel) \
    X(deletePaymentMethodConfirm) X(invalidAccountNumber) X(invalidExpirationDate) X(invalidRoutingNumber) \
    X(invalidSecurityCode) \
    X(invoiceNotOpen) X(paymentAlreadySent) X(paymentOutcomeUnknown) X(paymentAwaitingReload) \
    X(paymentBeingSent) X(balanceCannotLoad) \
    /* Part of the table, shown by no screen of the desktop program */ \
    X(add) X(call) X(contactTableName) X(contactTablePhone) X(couldNotLaunchUrl) X(location) X(noPage) X(ok) \
    X(speaker)

// Pieces of the members that join a fixed text with one value.
#define QUORVIX_STRING_FRAGMENT_KEYS(X) \
    X(transferUsesOne) \
    X(transferUsesSuffix) \
    X(providerNotConfiguredPrefix) \
    X(providerNotConfiguredSuffix) \
    X(providerTimeoutPrefix) \
    X(providerTimeoutSuffix) \
    X(callParkedAtPrefix) \
    X(parkPositionPrefix) \
    X(inCallWithPrefix)
// clang-format on

enum class StringKey : std::uint16_t {
// The comma belongs to the expansion, so the lists need none between their names; C++ accepts the
// one left after the last enumerator. A name must be a valid identifier and may appear once across
// both lists, since a repeat would declare the same enumerator twice. Text names also become
// methods of StringsBase, so they must not collide with its own parameterless members, such as
// languageCode. Inside the lists, group headings use block comments because the backslashes join
// all lines into one: a double-slash comment there would swallow every name after it.
#define QUORVIX_STRING_ENUM(name) name,
    // Values run from 0 without gaps in list order: appName is 0, audioCallRecording is 1, and so
    // on. Texts are expanded before fragments, so the first fragment, transferUsesOne, has the
    // value kStringTextKeyCount, and the last, inCallWithPrefix, has kStringKeyCount - 1. Keep
    // this order: it is what makes every value below kStringTextKeyCount a text. Adding or moving
    // a name shifts the values after it, so refer to keys by name, as the entries of
    // kSharedStrings do, and do not keep their numbers outside the program. The 16-bit type allows
    // 65536 keys; the compiler rejects an enumerator beyond that.
    QUORVIX_STRING_TEXT_KEYS(QUORVIX_STRING_ENUM)
    QUORVIX_STRING_FRAGMENT_KEYS(QUORVIX_STRING_ENUM)
#undef QUORVIX_STRING_ENUM
};

// Counts by addition: the name is ignored and each use leaves "+1", so a list of three names
// becomes 0 +1 +1 +1, which is 3. The leading 0 keeps the expression valid even for an empty list.
// For the nine fragments the bracketed sum is 9, so kStringKeyCount is kStringTextKeyCount + 9.
// Both totals are constant expressions, usable as array sizes, and follow the lists by themselves;
// they match the enum only as long as it expands the same two lists and gives no enumerator an
// explicit value.
#define QUORVIX_STRING_COUNT(name) +1
// The number of text keys, fragments excluded.
inline constexpr std::size_t kStringTextKeyCount = 0 QUORVIX_STRING_TEXT_KEYS(QUORVIX_STRING_COUNT);
// Every entry a table holds: texts and fragments.
inline constexpr std::size_t kStringKeyCount = kStringTextKeyCount + (0 QUORVIX_STRING_FRAGMENT_KEYS(QUORVIX_STRING_COUNT));
#undef QUORVIX_STRING_COUNT
