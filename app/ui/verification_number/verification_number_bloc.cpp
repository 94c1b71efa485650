/*
 * Turns the base class's acceptance hook into a true on the result stream.
 */
#include "ui/verification_number/verification_number_bloc.h"

void VerificationNumberBloC::numberAccepted()
{
    sinkAdd(result_, true);
}

void VerificationNumberBloC::dispose()
{
    result_.close();
    VerificationSendBloC::dispose();
}
