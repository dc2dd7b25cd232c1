#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace eng {

class Behaviour;
class SceneObject;

// Logic classes register their type and their public handlers by name, one
// small table each. Scene files name them; there is no other reflection.
class Registry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    using Handler = std::function<void(Behaviour&, std::optional<int>)>;

    static void RegisterClass(const std::string& className, Factory factory,
                              std::map<std::string, Handler> handlers = {});
    static bool Has(const std::string& className);
    static bool HasHandler(const std::string& className, const std::string& handler);
    static std::unique_ptr<Behaviour> Create(const std::string& className);
    // Calls a handler on the first behaviour of that class on the object.
    static bool Invoke(SceneObject& object, const std::string& className, const std::string& handler,
                       std::optional<int> arg);

    // Table helpers: a handler without an argument, and one taking the control's int.
    template <class T>
    static Handler Method(void (T::*method)()) {
        return [method](Behaviour& b, std::optional<int>) { (static_cast<T&>(b).*method)(); };
    }
    template <class T>
    static Handler Method(void (T::*method)(int)) {
        return [method](Behaviour& b, std::optional<int> arg) { (static_cast<T&>(b).*method)(arg.value_or(0)); };
    }
    template <class T>
    static void Register(const std::string& className, std::map<std::string, Handler> handlers = {}) {
        RegisterClass(className, [] { return std::make_unique<T>(); }, std::move(handlers));
    }
};

}  // namespace eng
