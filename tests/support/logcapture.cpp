/*
 * Captures log output in memory and turns unannounced error lines into test failures. A capture's
 * stream stays registered with the log server as long as the capture lives, and the fixture closes
 * its captures before shutting the core down.
 */
#include "support/logcapture.h"

namespace korvanti_test {

LogCapture::LogCapture(const boost::shared_ptr<zeitgeist::LogServer>& log, unsigned mask)
    : mLog(log) {
    mLog->AddStream(&mStream, mask);
}

// The server was given the address of mStream, so it must let go here, before that member is
// destroyed.
LogCapture::~LogCapture() { mLog->RemoveStream(&mStream); }

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(mStream.str());
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void ExpectOnlyAnnouncedErrors(const LogCapture& errors,
                               const std::vector<std::string>& announced) {
    for (const std::string& line : errors.Lines()) {
        bool expected = false;
        for (const std::string& piece : announced) {
            // A substring is enough, so one piece can cover several lines; a piece that matches no
            // line goes unreported.
            expected = expected || line.find(piece) != std::string::npos;
        }
        if (!expected) ADD_FAILURE() << "unexpected error-log line: " << line;
    }
}

void CoreFixture::SetUp() {
    mCore = zeitgeist::Core::Create();
    mCore->GetLogServer()->RemoveAllStreams();
    mErrors.reset(new LogCapture(mCore->GetLogServer(), zeitgeist::LogServer::eError));
    mNormal.reset(new LogCapture(mCore->GetLogServer(), zeitgeist::LogServer::eNormal));
}

std::size_t CoreFixture::ErrorLineCount() {
    mCore->GetLogServer()->Flush();
    return mErrors->Lines().size();
}

void CoreFixture::TearDown() {
    // Lines the server still holds must reach the stream before the check, or late errors would go
    // unseen.
    mCore->GetLogServer()->Flush();
    ExpectOnlyAnnouncedErrors(*mErrors, mExpected);
    mErrors.reset();
    mNormal.reset();
    mCore->Shutdown();
    mCore.reset();
}

}  // namespace korvanti_test
