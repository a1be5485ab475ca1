/*
 * Walks the GStreamer registry's element factories and keeps the names of those ranked secondary
 * or above that declare both a sink and a source pad template. The names go into the caller's
 * vector in the registry's order.
 */
#include "platform/InstalledFilters.h"

#include <gst/gst.h>

#include "platform/GstRef.h"

namespace {

// True as soon as one of the factory's declared pad templates points the given way. A factory with
// no templates gives false.
bool HasPadTemplate(GstElementFactory* factory, GstPadDirection direction) {
    for (const GList* item = gst_element_factory_get_static_pad_templates(factory); item;
         item = item->next) {
        if (static_cast<const GstStaticPadTemplate*>(item->data)->direction == direction) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ListInstalledFilters(std::vector<std::string>* names) {
    EnsureGstInitialised();
    GstRegistry* registry = gst_registry_get();
    if (!registry) return false;
    GList* features = gst_registry_get_feature_list(registry, GST_TYPE_ELEMENT_FACTORY);
    for (GList* item = features; item; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        // Ranks below secondary are skipped, and so are pure sources and sinks.
        if (gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)) < GST_RANK_SECONDARY ||
            !HasPadTemplate(factory, GST_PAD_SINK) || !HasPadTemplate(factory, GST_PAD_SRC)) {
            continue;
        }
        // Appends a copied name, and entries already in the vector are kept.
        names->emplace_back(GST_OBJECT_NAME(factory));
    }
    // Frees the list and its references to the factories. The names were already copied into
    // strings.
    gst_plugin_feature_list_free(features);
    return true;
}
