#include "platform/backend.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace sdl3 {
namespace {

using Value = std::variant<Sint64, float, bool, std::string>;

// Entries and sets are recycled, never freed: a sound starts with a short-lived set of
// options, and after the first few no start allocates. Deques keep every element in
// place, so a string handed out stays where it is while others come and go.
struct Entry {
    std::string name;
    Value value;
    bool live = false;
};

struct Set {
    Uint32 generation = 0;
    bool live = false;
    std::deque<Entry> entries;
};

// An id is the slot number (from 1) in its low 16 bits and the slot's generation above,
// so an id of a destroyed set no longer matches once its slot is used again.
constexpr Uint32 slot_bits = 16;
constexpr Uint32 slot_mask = (1u << slot_bits) - 1;

struct Registry {
    std::mutex lock;
    std::deque<Set> sets;
    std::vector<Uint32> free_slots;
};

// Leaked on purpose: sets may still be read from static destructors at exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

Set* find_set(Registry& r, SDL_PropertiesID props) {
    const Uint32 slot = props & slot_mask;
    if (slot == 0 || slot > r.sets.size()) return nullptr;
    Set& set = r.sets[slot - 1];
    return set.live && set.generation == (props >> slot_bits) ? &set : nullptr;
}

Entry* find_entry(Set& set, const char* name) {
    for (Entry& e : set.entries)
        if (e.live && e.name == name) return &e;
    return nullptr;
}

template <typename T>
bool set_value(SDL_PropertiesID props, const char* name, T value) {
    if (!name || !*name) return detail::fail_null("name");
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Set* set = find_set(r, props);
    if (!set) return detail::fail_null("props");
    Entry* entry = find_entry(*set, name);
    if (!entry) {
        for (Entry& e : set->entries)
            if (!e.live) {
                entry = &e;
                break;
            }
        if (!entry) entry = &set->entries.emplace_back();
        entry->name.assign(name, std::strlen(name));
        entry->live = true;
    }
    entry->value = std::move(value);
    return true;
}

// The stored value when it has type T, else the default.
template <typename T>
T get_value(SDL_PropertiesID props, const char* name, T default_value) {
    if (!name) return default_value;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Set* set = find_set(r, props);
    Entry* entry = set ? find_entry(*set, name) : nullptr;
    if (!entry) return default_value;
    if (const T* value = std::get_if<T>(&entry->value)) return *value;
    return default_value;
}

}  // namespace

SDL_PropertiesID SDL_CreateProperties() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Uint32 slot;
    if (!r.free_slots.empty()) {
        slot = r.free_slots.back();
        r.free_slots.pop_back();
    } else {
        if (r.sets.size() >= slot_mask) {
            detail::fail("Too many property sets");
            return 0;
        }
        r.sets.emplace_back();
        slot = static_cast<Uint32>(r.sets.size());
    }
    Set& set = r.sets[slot - 1];
    // A generation of 0 would let an id equal a bare slot number; skip it on wrap.
    set.generation = (set.generation + 1) & (0xFFFFFFFFu >> slot_bits);
    if (set.generation == 0) set.generation = 1;
    set.live = true;
    return (set.generation << slot_bits) | slot;
}

void SDL_DestroyProperties(SDL_PropertiesID props) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Set* set = find_set(r, props);
    if (!set) return;
    set->live = false;
    for (Entry& e : set->entries) e.live = false;
    r.free_slots.push_back(props & slot_mask);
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
    Set* set = find_set(r, props);
    Entry* entry = set ? find_entry(*set, name) : nullptr;
    // Stays valid until the property is changed or its set destroyed, as in SDL.
    if (entry)
        if (const auto* text = std::get_if<std::string>(&entry->value)) return text->c_str();
    return default_value;
}

bool SDL_HasProperty(SDL_PropertiesID props, const char* name) {
    if (!name) return false;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Set* set = find_set(r, props);
    return set && find_entry(*set, name);
}

bool SDL_ClearProperty(SDL_PropertiesID props, const char* name) {
    if (!name) return detail::fail_null("name");
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    Set* set = find_set(r, props);
    if (!set) return detail::fail_null("props");
    if (Entry* entry = find_entry(*set, name)) entry->live = false;
    return true;
}

}  // namespace sdl3
