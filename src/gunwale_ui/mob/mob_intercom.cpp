// Effects that other plug-in instances post through the exchange object.

#include "gunwale_ui/mob/mob_plugin.h"

namespace MOB {

void Plugin::changed(void* source) {
    // Records this instance posts are for the others.
    if (source == nullptr || intercom_.posting()) return;
    auto* object = static_cast<PluginComObjectIfc*>(static_cast<PluginComObject*>(source));
    lock::ScopedLock guard(&mutex_);
    while (std::unique_ptr<Effect> effect = object->takeEffect()) {
        // A plain effect is the clear command; it ends the drain.
        if (effect->classCode() == Effect::kPlainCode) {
            effects_.clear();
            counterEffects_ = false;
            break;
        }
        if (effect->classCode() == Effect::kCounterCode) counterEffects_ = true;
        Effect* raw = effect.release();
        if (!effects_.add(raw, -1)) delete raw;
    }
}

}  // namespace MOB
