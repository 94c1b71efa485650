/*
 * Holds three streams and its collaborators without acting on them; the only behaviour is
 * dispose(), which ends the streams.
 */
#include "ui/settings/security/biometric_auth_config_bloc.h"

#include "domain/repository/user_repository.h"
#include "local_biometrics_auth/local_biometrics_auth.h"
#include "utils/logger.h"

BiometricAuthConfigBloC::BiometricAuthConfigBloC(std::shared_ptr<LocalBiometricsAuth> biometrics,
                                                 std::shared_ptr<Logger> logger,
                                                 std::shared_ptr<UserRepository> userRepository)
    : biometrics_(std::move(biometrics)), logger_(std::move(logger)), userRepository_(std::move(userRepository))
{
}

// Closes this class's own three streams first, then lets the error and loading bases release
// theirs.
void BiometricAuthConfigBloC::dispose()
{
    available_.close();
    enabled_.close();
    kinds_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
