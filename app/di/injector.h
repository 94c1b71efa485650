#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

class Logger;

// Raised when a type is resolved that has no registration, registered twice,
// or needs itself while it is being built.
class InjectorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's one service registry. Services are registered by interface
// type with a recipe; lazy singletons are built at their first resolution and
// kept until the process ends, factories build a new object every time.
class Injector {
public:
    enum class Lifetime { LazySingleton, Factory };

    // Absent until initProd() has run.
    static Injector* instance();
    // Builds and registers everything once; a second call does nothing.
    static void initProd();

    template <class T>
    void registerSingleton(std::function<std::shared_ptr<T>(Injector&)> recipe)
    {
        add(typeid(T), Lifetime::LazySingleton,
            [recipe = std::move(recipe)](Injector& i) -> std::shared_ptr<void> { return recipe(i); });
    }

    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>(Injector&)> recipe)
    {
        add(typeid(T), Lifetime::Factory,
            [recipe = std::move(recipe)](Injector& i) -> std::shared_ptr<void> { return recipe(i); });
    }

    template <class T>
    std::shared_ptr<T> getDependency()
    {
        return std::static_pointer_cast<T>(resolve(typeid(T)));
    }

    // Screen controllers are factories: every call gives a new controller.
    template <class T>
    std::shared_ptr<T> getNewBloc()
    {
        return getDependency<T>();
    }

    // The registered service of that type, or null when it has none.
    template <class T>
    std::shared_ptr<T> getOptionalDependency()
    {
        return isRegistered<T>() ? getDependency<T>() : nullptr;
    }

    // The service of that type in the registry that is current at the call
    // (not the one current when the caller was made), or null when there is
    // no registry or it has none.
    template <class T>
    static std::shared_ptr<T> currentOptional()
    {
        Injector* current = instance();
        return current ? current->getOptionalDependency<T>() : nullptr;
    }

    template <class T>
    bool isRegistered() const
    {
        return entries_.count(std::type_index(typeid(T))) != 0;
    }

    std::shared_ptr<Logger> getLogger();

    // Base addresses of the REST API (HTTPS, no trailing slash).
    QString apiBaseUrl;
    QString callsBaseUrl;
    QString conversationsBaseUrl;
    QString authBaseUrl;

    // For tests: a registry that is not the process's one.
    Injector() = default;
    // For tests: installs `injector` as the process's registry (null clears it).
    static void setInstanceForTesting(std::unique_ptr<Injector> injector);
    // For tests: registers `recipe` as a lazy singleton in place of the
    // registration `T` has (if any), e.g. a fake in the production registry.
    template <class T>
    void replaceSingletonForTesting(std::function<std::shared_ptr<T>(Injector&)> recipe)
    {
        entries_.erase(std::type_index(typeid(T)));
        registerSingleton<T>(std::move(recipe));
    }

    static QString typeName(const std::type_info& type);

private:
    struct Entry {
        Lifetime lifetime;
        std::function<std::shared_ptr<void>(Injector&)> recipe;
        std::shared_ptr<void> instance;
        QString name;
        bool building = false;
    };

    void add(const std::type_info& type, Lifetime lifetime, std::function<std::shared_ptr<void>(Injector&)> recipe);
    std::shared_ptr<void> resolve(const std::type_info& type);

    void registerProd();
    void registerCommon();
    void registerBloCs();
    void registerMappers();

    std::unordered_map<std::type_index, Entry> entries_;
};
