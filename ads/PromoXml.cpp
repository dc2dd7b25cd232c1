/*
 * Turns the promotion server's XML answer into a PromoValues. ReadPromoXml has the body parsed and
 * vetted by DocumentProblem, then hands the root's record elements one by one to ReadRecord, which
 * walks the attribute table and stores through member pointers. The records share one result, so
 * values build up and later ones replace earlier ones. Problems go to the log sink, and the caller
 * judges from the unset fields what is lacking.
 */
#include "ads/PromoXml.h"

#include <array>
#include <cstring>
#include <pugixml.hpp>

#include "common/wire/Promo.h"

namespace {

using wire::promo::Attribute;

// Ties an attribute's name to the field it fills, so one loop can serve them all.
struct PromoAttribute {
    const char* name;
    std::optional<std::string> PromoValues::*value;
};

// The order they are read in matters: a missing one leaves the later ones alone.
constexpr std::array<PromoAttribute, 9> kAttributes = {{
    {wire::promo::Name(Attribute::ClickUrl), &PromoValues::clickURL},
    {wire::promo::Name(Attribute::ImageUrl), &PromoValues::imageURL},
    {wire::promo::Name(Attribute::IconUrl), &PromoValues::iconURL},
    {wire::promo::Name(Attribute::Title), &PromoValues::title},
    {wire::promo::Name(Attribute::StatsUrl), &PromoValues::statsURL},
    {wire::promo::Name(Attribute::Description), &PromoValues::description},
    {wire::promo::Name(Attribute::AnimateImage), &PromoValues::animateImage},
    {wire::promo::Name(Attribute::AnimateButton), &PromoValues::animateButton},
    {wire::promo::Name(Attribute::StoreButton), &PromoValues::storeButton},
}};
// Stops the build when the shared name list and this table differ in length. It compares counts
// only, not order or pairing.
static_assert(kAttributes.size() == wire::promo::kAttributeNames.size());

// If a second record has clickURL and iconURL but no imageURL, its clickURL replaces the first
// one's, reading stops at imageURL, and the earlier iconURL stays.
void ReadRecord(const pugi::xml_node& record, PromoValues& values, const PromoLogSink& log) {
    for (const PromoAttribute& attribute : kAttributes) {
        const pugi::xml_attribute found = record.attribute(attribute.name);
        if (!found) {
            log(std::string("PROMO xml .Attribute() exception: the record has no attribute \"") +
                attribute.name + "\"");
            return;
        }
        values.*attribute.value = std::string(found.value());
    }
}

// pugixml takes several top-level elements; a document has one root.
bool SeveralRoots(const pugi::xml_document& document) {
    int elements = 0;
    for (const pugi::xml_node& node : document.children()) elements += node.type() == pugi::node_element;
    return elements > 1;
}

// Empty when the body is a document with the root "promo"; otherwise why not.
std::string DocumentProblem(const std::string& body, pugi::xml_document& document) {
    // load_string stops at the first NUL and would parse a cut-off body as if it were whole, so
    // this test comes first.
    if (const size_t nul = body.find('\0'); nul != std::string::npos)
        return "NUL character at offset " + std::to_string(nul);
    const pugi::xml_parse_result parsed = document.load_string(body.c_str());
    if (!parsed) return std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
    if (SeveralRoots(document)) return "more than one root element";
    // The comparison is case-sensitive: a root named "Promo" is refused.
    if (std::strcmp(document.document_element().name(), wire::promo::kRootElement) != 0) return "no root element named promo";
    return {};
}

}  // namespace

PromoValues ReadPromoXml(const std::string& body, const PromoLogSink& log) {
    PromoValues values;
    // The nodes are handles into this document, so it has to outlive the loop over the records.
    pugi::xml_document document;
    if (const std::string problem = DocumentProblem(body, document); !problem.empty()) {
        log("PROMO xml exception: " + problem);
        return values;
    }
    for (const pugi::xml_node& record : document.document_element().children(wire::promo::kRecordElement))
        if (record.type() == pugi::node_element) ReadRecord(record, values, log);
    return values;
}
