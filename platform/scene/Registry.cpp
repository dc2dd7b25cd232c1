/*
 * Keeps one table from class name to a factory and named handlers, so that data can create logic
 * objects and call them by name. Create stamps the class name on the new behaviour, and Invoke
 * later uses that name to find it among an object's parts.
 */
#include "platform/scene/Registry.h"

#include "platform/core/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace eng {
namespace {

struct Entry {
    Registry::Factory factory;
    std::map<std::string, Registry::Handler> handlers;
};

std::map<std::string, Entry>& Table() {
    // Built on first use, so registration works even from static initializers, whatever their
    // order.
    static std::map<std::string, Entry> table;
    return table;
}

}  // namespace

void Registry::RegisterClass(const std::string& className, Factory factory, std::map<std::string, Handler> handlers) {
    // Registering a name again replaces its factory and all its handlers.
    Table()[className] = Entry{std::move(factory), std::move(handlers)};
}

bool Registry::Has(const std::string& className) { return Table().count(className) > 0; }

bool Registry::HasHandler(const std::string& className, const std::string& handler) {
    auto it = Table().find(className);
    return it != Table().end() && it->second.handlers.count(handler) > 0;
}

std::unique_ptr<Behaviour> Registry::Create(const std::string& className) {
    auto it = Table().find(className);
    if (it == Table().end()) return nullptr;
    auto behaviour = it->second.factory();
    // Without this name Invoke could not match the behaviour.
    behaviour->className = className;
    return behaviour;
}

bool Registry::Invoke(SceneObject& object, const std::string& className, const std::string& handler,
                      std::optional<int> arg) {
    auto it = Table().find(className);
    if (it == Table().end()) {
        LogError("Unknown logic class " + className);
        return false;
    }
    auto h = it->second.handlers.find(handler);
    if (h == it->second.handlers.end()) {
        LogError("Unknown handler " + className + "." + handler);
        return false;
    }
    for (const auto& part : object.Parts()) {
        auto* b = dynamic_cast<Behaviour*>(part.get());
        // The names must be equal; a base class's name does not match. Handlers made by Method
        // cast without a check, so the name has to stand for the type they were registered with.
        if (b && b->ClassName() == className) {
            h->second(*b, arg);
            return true;
        }
    }
    LogError("Object " + object.Name() + " has no " + className);
    return false;
}

}  // namespace eng
