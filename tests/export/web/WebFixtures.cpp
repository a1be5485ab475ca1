/*
 * Builds the web export tests' project in a folder: a generated clip with audio at the shared size
 * and length, then a project file naming that clip and listing four sequences with their
 * keyframes.
 */
#include "WebFixtures.h"

#include <fstream>

#include "support/TestClips.h"

namespace webfixtures {

bool MakeProject(const std::string& folder, std::string* error) {
    testclips::ClipRecipe recipe;
    recipe.nWidth = kWidth;
    recipe.nHeight = kHeight;
    recipe.nFrames = kFrames;
    recipe.bAudio = true;
    const std::string clip = folder + "/clip.avi";
    if (!testclips::MakeClip(clip, recipe, error)) return false;
    // Each sequence gives its name, description, link type and action, effect, keyframe count,
    // then one line per keyframe beginning with its frame; every line ends in CRLF.
    std::ofstream hpv(folder + "/project.hpv", std::ios::binary);
    hpv << "Reelmark HPV file\r\n-----------------------------\r\n\r\n" << clip << "\r\n";
    hpv << "sequence=" << kHostileName << "\r\ndescription=" << kHostileDescription
        << "\r\nhypermedia_type=url\r\nhypermedia_action=https://example.test/page?a=1&b=2\r\n"
           "visual_effect=Outline\r\n3\r\n0,,50,300,250,600\r\n45,,400,250,600,650\r\n"
           "89,,750,350,950,650\r\n";
    // X1 from 100 at frame 10 to 0 at 13 gives 66 and 33; Y1 from 0 to -10 over four
    // frames gives -2 at frame 11, not -3.
    hpv << "sequence=jump\r\ndescription=jump ahead\r\nhypermedia_type=seek\r\n"
           "hypermedia_action=75\r\nvisual_effect=Spotlight\r\n3\r\n"
           "10,,100,0,400,300\r\n13,,0,-10,300,290\r\n70,,333,444,777,888\r\n";
    // The tab inside the script scheme is what makes the exporter refuse this link.
    hpv << "sequence=evil\r\ndescription=\r\nhypermedia_type=url\r\n"
           "hypermedia_action=java\tscript:alert(document.domain)\r\nvisual_effect=Blur\r\n2\r\n"
           "5,,700,600,900,900\r\n85,,600,500,850,850\r\n";
    // Reversed corners: the page shows the rectangle they span.
    hpv << "sequence=reversed\r\ndescription=play file\r\nhypermedia_type=url\r\n"
           "hypermedia_action=clips/next.smil\r\nvisual_effect=Greyscale outside\r\n2\r\n"
           "20,,950,950,800,750\r\n60,,900,900,700,600\r\n";
    // Closing flushes the file, so a failed write shows in the stream state checked below.
    hpv.close();
    if (!hpv) *error = "cannot write project.hpv";
    return static_cast<bool>(hpv);
}

}  // namespace webfixtures
