#include "sip/call_manager/do_not_disturb.h"

#include "domain/repository/configs_repository.h"
#include "sip/sip_ua_helper.h"

#include <utility>

DoNotDisturb::DoNotDisturb(std::shared_ptr<ConfigsRepository> configsRepository,
                           std::shared_ptr<SipUAHelper> sipUAHelper)
    : configsRepository_(std::move(configsRepository)), sipUAHelper_(std::move(sipUAHelper))
{
}

void DoNotDisturb::start()
{
    try {
        on_ = configsRepository_->getNoDisturb();
    } catch (...) {
        on_ = false;
    }
    sipUAHelper_->setDnd(on_);
}

void DoNotDisturb::set(bool value)
{
    on_ = value;
    sipUAHelper_->setDnd(value);
}

void DoNotDisturb::applyStored()
{
    try {
        sipUAHelper_->setDnd(configsRepository_->getNoDisturb());
    } catch (...) {
    }
}

void DoNotDisturb::applyCurrent()
{
    sipUAHelper_->setDnd(on_);
}

bool DoNotDisturb::refusesCalls() const
{
    try {
        return configsRepository_->getNoDisturb();
    } catch (...) {
        return false;
    }
}
