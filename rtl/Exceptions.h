#pragma once
// Exception classes of the run-time layer. Every error of the system derives from Exception
// and carries a fixed message text.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string msg) : FMessage(std::move(msg)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }

private:
    std::string FMessage;
};

#define KWG_DECLARE_EXCEPTION(Name, Base)                                                                   \
    class Name : public Base {                                                                              \
    public:                                                                                                 \
        using Base::Base;                                                                                   \
    }

KWG_DECLARE_EXCEPTION(EConvertError, Exception);
KWG_DECLARE_EXCEPTION(EAssignError, EConvertError); // "Cannot assign a X to a Y."
KWG_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KWG_DECLARE_EXCEPTION(EDivByZero, Exception);
KWG_DECLARE_EXCEPTION(EListError, Exception);
KWG_DECLARE_EXCEPTION(ERangeError, Exception);
KWG_DECLARE_EXCEPTION(EInOutError, Exception);
// File and stream failures: "Cannot open file ...", "Cannot create file ...".
KWG_DECLARE_EXCEPTION(EStreamError, Exception);
KWG_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KWG_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KWG_DECLARE_EXCEPTION(EReadError, EStreamError);
KWG_DECLARE_EXCEPTION(EWriteError, EStreamError);
