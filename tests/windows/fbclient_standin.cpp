// A stand-in fbclient.dll for the Windows test runs, where no Windows build of the Firebird client
// is at hand. It is written against Firebird's own interface headers and answers every attach
// with the error a real client gives when the server cannot be reached, so the program goes
// through its start-up as on a workstation whose database server is down. Everything the
// program does not call on that road aborts loudly.
#include <firebird/Interface.h>
#include <iberror.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Firebird;

namespace {

// Prints the name of the missing call to stderr and aborts. Being [[noreturn]], it lets the
// non-void overrides below end without a return statement.
[[noreturn]] void notHere(const char* what)
{
    std::fprintf(stderr, "fbclient stand-in: %s is not available\n", what);
    std::abort();
}

// Keeps a status vector of argument/value pairs closed by isc_arg_end. Element 1 holds the first
// error code, and zero there means no error. Warnings are never stored and always read as empty.
class Status final : public IStatusImpl<Status, CheckStatusWrapper> {
public:
    void dispose() override { delete this; }
    void init() override
    {
        // Resets to the no-error vector.
        errors_ = {isc_arg_gds, 0, isc_arg_end};
    }
    // Reports errors exactly when the first error code is not zero.
    unsigned getState() const override { return errors_[1] != 0 ? STATE_ERRORS : 0; }
    void setErrors2(unsigned length, const intptr_t* value) override
    {
        // Copies length entries and appends the terminator, so the vector ends with isc_arg_end
        // whatever the caller passed.
        errors_.assign(value, value + length);
        errors_.push_back(isc_arg_end);
    }
    void setWarnings2(unsigned, const intptr_t*) override {}
    void setErrors(const intptr_t* value) override
    {
        unsigned length = 0;
        // Counts entries two at a time up to the terminator. For {gds, code, string, pointer, end}
        // it reaches 4, and those four are then copied.
        while (value[length] != isc_arg_end)
            length += 2;
        setErrors2(length, value);
    }
    void setWarnings(const intptr_t*) override {}
    const intptr_t* getErrors() const override { return errors_.data(); }
    const intptr_t* getWarnings() const override { return warnings_; }
    // Returns a fresh copy with its own vector; the caller releases it through dispose.
    IStatus* clone() const override { return new Status(*this); }

private:
    std::vector<intptr_t> errors_{isc_arg_gds, 0, isc_arg_end};
    const intptr_t warnings_[3] = {isc_arg_gds, 0, isc_arg_end};
};

// Collects the attach parameters the program builds; nothing reads them back.
class XpbBuilder final : public IXpbBuilderImpl<XpbBuilder, CheckStatusWrapper> {
public:
    void dispose() override { delete this; }
    void clear(CheckStatusWrapper*) override { buffer_.clear(); }
    void removeCurrent(CheckStatusWrapper*) override { notHere("IXpbBuilder::removeCurrent"); }
    void insertInt(CheckStatusWrapper*, unsigned char tag, int value) override
    {
        // Stores the int's bytes in memory order, under a length byte of sizeof value.
        append(tag, &value, sizeof value);
    }
    void insertBigInt(CheckStatusWrapper*, unsigned char tag, ISC_INT64 value) override
    {
        append(tag, &value, sizeof value);
    }
    void insertBytes(CheckStatusWrapper*, unsigned char tag, const void* bytes, unsigned length) override
    {
        append(tag, bytes, length);
    }
    void insertString(CheckStatusWrapper*, unsigned char tag, const char* str) override
    {
        append(tag, str, unsigned(std::strlen(str)));
    }
    void insertTag(CheckStatusWrapper*, unsigned char tag) override { buffer_.push_back(tag); }
    // Reading back is answered as for an empty builder: already at its end, with nothing found.
    FB_BOOLEAN isEof(CheckStatusWrapper*) override { return true; }
    void moveNext(CheckStatusWrapper*) override {}
    void rewind(CheckStatusWrapper*) override {}
    FB_BOOLEAN findFirst(CheckStatusWrapper*, unsigned char) override { return false; }
    FB_BOOLEAN findNext(CheckStatusWrapper*) override { return false; }
    unsigned char getTag(CheckStatusWrapper*) override { notHere("IXpbBuilder::getTag"); }
    unsigned getLength(CheckStatusWrapper*) override { notHere("IXpbBuilder::getLength"); }
    int getInt(CheckStatusWrapper*) override { notHere("IXpbBuilder::getInt"); }
    ISC_INT64 getBigInt(CheckStatusWrapper*) override { notHere("IXpbBuilder::getBigInt"); }
    const char* getString(CheckStatusWrapper*) override { notHere("IXpbBuilder::getString"); }
    const unsigned char* getBytes(CheckStatusWrapper*) override { notHere("IXpbBuilder::getBytes"); }
    unsigned getBufferLength(CheckStatusWrapper*) override { return unsigned(buffer_.size()); }
    const unsigned char* getBuffer(CheckStatusWrapper*) override { return buffer_.data(); }

private:
    // Each item is laid out as tag, one length byte, then the bytes. For example,
    // insertString(tag, "abc") appends tag, 3, 'a', 'b', 'c'.
    void append(unsigned char tag, const void* bytes, unsigned length)
    {
        buffer_.push_back(tag);
        buffer_.push_back(static_cast<unsigned char>(length));
        const auto* p = static_cast<const unsigned char*>(bytes);
        buffer_.insert(buffer_.end(), p, p + length);
    }
    // Starts with the version byte, ahead of every item appended.
    std::vector<unsigned char> buffer_{isc_dpb_version1};
};

class Util final : public IUtilImpl<Util, CheckStatusWrapper> {
public:
    void getFbVersion(CheckStatusWrapper*, IAttachment*, IVersionCallback*) override { notHere("getFbVersion"); }
    void loadBlob(CheckStatusWrapper*, ISC_QUAD*, IAttachment*, ITransaction*, const char*, FB_BOOLEAN) override
    {
        notHere("loadBlob");
    }
    void dumpBlob(CheckStatusWrapper*, ISC_QUAD*, IAttachment*, ITransaction*, const char*, FB_BOOLEAN) override
    {
        notHere("dumpBlob");
    }
    void getPerfCounters(CheckStatusWrapper*, IAttachment*, const char*, ISC_INT64*) override
    {
        notHere("getPerfCounters");
    }
    IAttachment* executeCreateDatabase(CheckStatusWrapper*, unsigned, const char*, unsigned, FB_BOOLEAN*) override
    {
        notHere("executeCreateDatabase");
    }
    void decodeDate(ISC_DATE, unsigned*, unsigned*, unsigned*) override { notHere("decodeDate"); }
    void decodeTime(ISC_TIME, unsigned*, unsigned*, unsigned*, unsigned*) override { notHere("decodeTime"); }
    ISC_DATE encodeDate(unsigned, unsigned, unsigned) override { notHere("encodeDate"); }
    ISC_TIME encodeTime(unsigned, unsigned, unsigned, unsigned) override { notHere("encodeTime"); }
    // With the vector attachDatabase sets, e[1] is isc_network_error and e[3] points at the host,
    // giving the network message with that host. Any other nonzero code gives its number, and zero
    // gives empty text.
    unsigned formatStatus(char* buffer, unsigned bufferSize, IStatus* status) override
    {
        const intptr_t* e = status->getErrors();
        std::string text;
        if (e[1] == isc_network_error && e[2] == isc_arg_string)
            text = "Unable to complete network request to host \"" +
                   std::string(reinterpret_cast<const char*>(e[3])) + "\".";
        else if (e[1] != 0)
            text = "Firebird error " + std::to_string(e[1]);
        // The copy is cut to bufferSize - 1 to leave room for the terminator. With bufferSize 0,
        // nothing is written and 0 is returned.
        const unsigned n = unsigned(std::min<size_t>(text.size(), bufferSize ? bufferSize - 1 : 0));
        std::memcpy(buffer, text.data(), n);
        if (bufferSize)
            buffer[n] = '\0';
        return n;
    }
    // 3 << 8 is 768: 3 in the second byte and 0 in the low byte.
    unsigned getClientVersion() override { return 3 << 8; }
    // Each call returns a new builder and ignores the kind and initial buffer; the caller disposes
    // of it.
    IXpbBuilder* getXpbBuilder(CheckStatusWrapper*, unsigned, const unsigned char*, unsigned) override
    {
        return new XpbBuilder;
    }
    unsigned setOffsets(CheckStatusWrapper*, IMessageMetadata*, IOffsetsCallback*) override { notHere("setOffsets"); }
};

class Provider final : public IProviderImpl<Provider, CheckStatusWrapper> {
public:
    // The provider is a member of the static Master, so reference counting does nothing and
    // release never deletes it.
    void addRef() override {}
    int release() override { return 1; }
    void setOwner(IReferenceCounted*) override {}
    IReferenceCounted* getOwner() override { return nullptr; }

    // "host:path" names the server; a name without a host would go to the embedded engine,
    // which the program never asks for (it allows the network providers only).
    IAttachment* attachDatabase(CheckStatusWrapper* status, const char* fileName, unsigned, const unsigned char*) override
    {
        // The error names the host; the string must outlive the status that points at it.
        const char* colon = std::strchr(fileName, ':');
        // For example, "dbhost:/data/x.fdb" gives "dbhost", and a name with no colon gives
        // "localhost".
        host_ = colon ? std::string(fileName, colon) : std::string("localhost");
        // One network error with a single string argument; formatStatus reads exactly this layout.
        const intptr_t errors[] = {isc_arg_gds, isc_network_error, isc_arg_string,
                                   reinterpret_cast<intptr_t>(host_.c_str()), isc_arg_end};
        // setErrors copies the array into the status, so this local array may go out of scope once
        // the call returns.
        status->setErrors(errors);
        // Returning null with errors set is how the caller learns that the attach failed.
        return nullptr;
    }
    IAttachment* createDatabase(CheckStatusWrapper*, const char*, unsigned, const unsigned char*) override
    {
        notHere("createDatabase");
    }
    IService* attachServiceManager(CheckStatusWrapper*, const char*, unsigned, const unsigned char*) override
    {
        notHere("attachServiceManager");
    }
    void shutdown(CheckStatusWrapper*, unsigned, const int) override {}
    void setDbCryptCallback(CheckStatusWrapper*, ICryptKeyCallback*) override {}

private:
    std::string host_;
};

class Master final : public IMasterImpl<Master, CheckStatusWrapper> {
public:
    // Each call returns a new Status, which the caller frees through its dispose.
    IStatus* getStatus() override { return new Status; }
    // The provider and the util are members, so the addresses handed out stay valid as long as the
    // static master lives.
    IProvider* getDispatcher() override { return &provider_; }
    IPluginManager* getPluginManager() override { notHere("getPluginManager"); }
    ITimerControl* getTimerControl() override { notHere("getTimerControl"); }
    IDtc* getDtc() override { notHere("getDtc"); }
    IAttachment* registerAttachment(IProvider*, IAttachment*) override { notHere("registerAttachment"); }
    ITransaction* registerTransaction(IAttachment*, ITransaction*) override { notHere("registerTransaction"); }
    IMetadataBuilder* getMetadataBuilder(CheckStatusWrapper*, unsigned) override { notHere("getMetadataBuilder"); }
    int serverMode(int) override { return 0; }
    IUtil* getUtilInterface() override { return &util_; }
    IConfigManager* getConfigManager() override { notHere("getConfigManager"); }
    FB_BOOLEAN getProcessExiting() override { return false; }

private:
    Provider provider_;
    Util util_;
};

}  // namespace

namespace Firebird {
// The library's entry point. It returns a function-local static Master, built on the first call
// and shared by every later call.
extern "C" __declspec(dllexport) IMaster* ISC_EXPORT fb_get_master_interface()
{
    static Master master;
    return &master;
}
}  // namespace Firebird
