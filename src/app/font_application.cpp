#include "app/font_application.h"

namespace varno {

namespace {

char programName[] = "varno-convert";
char platformOption[] = "-platform";
char platformName[] = "offscreen";

// Setting up the platform warns when the session lacks what a desktop provides, such as a runtime folder;
// a console run needs none of it, and its error stream is for its own messages.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

FontApplication::FontApplication() : arguments_{programName, platformOption, platformName, nullptr}
{
    if (QCoreApplication::instance() != nullptr)
        return;
    const QtMessageHandler previous = qInstallMessageHandler(DropMessage);
    application_ = std::make_unique<QGuiApplication>(argumentCount_, arguments_);
    qInstallMessageHandler(previous);
}

FontApplication::~FontApplication() = default;

} // namespace varno
