#include "platform/backend.h"

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>

namespace sdl3 {
namespace {

using Value = std::variant<Sint64, float, bool, std::string>;

struct Registry {
    std::mutex lock;
    SDL_PropertiesID next_id = 1;
    std::unordered_map<SDL_PropertiesID, std::map<std::string, Value, std::less<>>> sets;
};

// Leaked on purpose: sets may still be read from static destructors at exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

template <typename T>
bool set_value(SDL_PropertiesID props, const char* name, T value) {
    if (!name || !*name) return detail::fail_null("name");
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto set = r.sets.find(props);
    if (set == r.sets.end()) return detail::fail_null("props");
    set->second.insert_or_assign(name, Value(std::move(value)));
    return true;
}

// The stored value when it has type T, else the default.
template <typename T>
T get_value(SDL_PropertiesID props, const char* name, T default_value) {
    if (!name) return default_value;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto set = r.sets.find(props);
    if (set == r.sets.end()) return default_value;
    auto entry = set->second.find(name);
    if (entry == set->second.end()) return default_value;
    if (const T* value = std::get_if<T>(&entry->second)) return *value;
    return default_value;
}

}  // namespace

SDL_PropertiesID SDL_CreateProperties() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    SDL_PropertiesID id = r.next_id++;
    r.sets[id];
    return id;
}

void SDL_DestroyProperties(SDL_PropertiesID props) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.sets.erase(props);
}

bool SDL_SetNumberProperty(SDL_PropertiesID props, const char* name, Sint64 value) {
    return set_value<Sint64>(props, name, value);
}

Sint64 SDL_GetNumberProperty(SDL_PropertiesID props, const char* name, Sint64 default_value) {
    return get_value<Sint64>(props, name, default_value);
}

bool SDL_SetFloatProperty(SDL_PropertiesID props, const char* name, float value) {
    return set_value<float>(props, name, value);
}

float SDL_GetFloatProperty(SDL_PropertiesID props, const char* name, float default_value) {
    return get_value<float>(props, name, default_value);
}

bool SDL_SetBooleanProperty(SDL_PropertiesID props, const char* name, bool value) {
    return set_value<bool>(props, name, value);
}

bool SDL_GetBooleanProperty(SDL_PropertiesID props, const char* name, bool default_value) {
    return get_value<bool>(props, name, default_value);
}

bool SDL_SetStringProperty(SDL_PropertiesID props, const char* name, const char* value) {
    if (!value) return SDL_ClearProperty(props, name);
    return set_value<std::string>(props, name, value);
}

const char* SDL_GetStringProperty(SDL_PropertiesID props, const char* name,
                                  const char* default_value) {
    if (!name) return default_value;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto set = r.sets.find(props);
    if (set == r.sets.end()) return default_value;
    auto entry = set->second.find(name);
    if (entry == set->second.end()) return default_value;
    // Stays valid until the property is changed or its set destroyed, as in SDL.
    if (const auto* text = std::get_if<std::string>(&entry->second)) return text->c_str();
    return default_value;
}

bool SDL_HasProperty(SDL_PropertiesID props, const char* name) {
    if (!name) return false;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto set = r.sets.find(props);
    return set != r.sets.end() && set->second.count(name) > 0;
}

bool SDL_ClearProperty(SDL_PropertiesID props, const char* name) {
    if (!name) return detail::fail_null("name");
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto set = r.sets.find(props);
    if (set == r.sets.end()) return detail::fail_null("props");
    auto entry = set->second.find(name);
    if (entry != set->second.end()) set->second.erase(entry);
    return true;
}

}  // namespace sdl3
