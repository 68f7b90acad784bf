#pragma once

#include <QString>

// The ERP session as the logon dialog and the session buttons use it. Each call is one whole
// exchange: request, transport, processing of the answer. A refusal by the service is shown by
// the processing itself; transport and reading failures are thrown.
class SessionService {
public:
    virtual ~SessionService() = default;

    // LOG_IN with these credentials; afterwards sessionOpen() tells whether it was accepted.
    virtual void logIn(const QString& user, const QString& pass) = 0;

    // LOG_OUT; once answered, accepted or refused, the session is closed.
    virtual void logOut() = 0;

    virtual bool sessionOpen() const = 0;
};

// The session of the data module: its request builders, DoRequest and the answer processors,
// called in a row, and its SESSION_ID.
template <class Module>
class DataModuleSession : public SessionService {
public:
    explicit DataModuleSession(Module& module) : module_(module) {}

    void logIn(const QString& user, const QString& pass) override
    {
        module_.CreateLoginRequest(user, pass);
        module_.DoRequest();
        module_.ProcessLogonResponse();
    }

    void logOut() override
    {
        module_.CreateLogoutRequest();
        module_.DoRequest();
        module_.ProcessLogoutResponse();
    }

    bool sessionOpen() const override { return !module_.SESSION_ID.isEmpty(); }

private:
    Module& module_;
};
