// SPDX-License-Identifier: MIT
#include "winlayer/handler.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <exception>
#include <set>

namespace winlayer {
namespace {

ErrorSink& sink() {
    static ErrorSink current = defaultErrorSink;
    return current;
}

std::function<void(bool)>& afterHandlerHook() {
    static std::function<void(bool)> hook;
    return hook;
}

std::set<std::string>& reportedNotices() {
    static std::set<std::string> texts;
    return texts;
}

int gDepth = 0;

struct DepthGuard {
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

} // namespace

std::optional<std::string> callHandler(const std::function<void()>& handler) noexcept {
    std::optional<std::string> failure;
    {
        DepthGuard depth;
        try {
            handler();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "an unknown error left an event handler";
        }
    }
    if (gDepth == 0 && afterHandlerHook()) {
        try {
            afterHandlerHook()(failure.has_value());
        } catch (const std::exception& error) {
            failure = failure.value_or(error.what());
        }
    }
    return failure;
}

void runHandler(const std::function<void()>& handler) noexcept {
    if (const auto failure = callHandler(handler))
        reportError(Severity::Notice, *failure);
}

void reportError(Severity severity, const std::string& text) noexcept {
    try {
        // A handler that fails the same way at every repaint is reported once.
        if (severity == Severity::Notice && !reportedNotices().insert(text).second)
            return;
        if (sink())
            sink()(severity, text);
    } catch (...) {
        std::fprintf(stderr, "tilemap-editor: %s\n", text.c_str());
    }
}

ErrorSink setErrorSink(ErrorSink newSink) {
    ErrorSink previous = std::move(sink());
    sink() = std::move(newSink);
    reportedNotices().clear();
    return previous;
}

void defaultErrorSink(Severity severity, const std::string& text) {
    std::fprintf(stderr, "tilemap-editor: %s\n", text.c_str());
    std::fflush(stderr);
    if (!qApp)
        return;
    const QString title = QStringLiteral("Tile map editor");
    QString message = QString::fromStdString(text);
    // A sentence in a box starts with a capital; the line on standard error stays as it is.
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    if (severity == Severity::Fatal) {
        QMessageBox::critical(nullptr, title, message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

namespace detail {
void setAfterHandlerHook(std::function<void(bool)> hook) {
    afterHandlerHook() = std::move(hook);
}
} // namespace detail

} // namespace winlayer
