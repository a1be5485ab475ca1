/*
 * Draws a synthetic tracking clip with OpenCV and records, frame by frame, the object's true box,
 * then converts between those pixel boxes and the tracker's 0-1000 coordinates. Write must run
 * before Request, because Request reads truth at the frame it is given. InPixels undoes Request's
 * scaling, truncating to whole pixels. AllEvents drains a run's batches until one comes back
 * empty, and IntersectionOverUnion scores a tracked box against the truth.
 */
#include "support/TrackingClip.h"

#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

// Blobs of colour at random places and sizes: texture for the tracker to hold on to.
cv::Mat Texture(cv::Size size, int blobs, int contrast, uint64_t seed) {
    // A fixed seed gives the same texture on every run, so every written clip is identical.
    cv::RNG random(seed);
    cv::Mat texture(size, CV_8UC3, cv::Scalar(128, 128, 128));
    for (int i = 0; i < blobs; ++i) {
        const cv::Point centre(random.uniform(0, size.width), random.uniform(0, size.height));
        // The upper bound stays above 2 for narrow textures. At width 16, width/8 is 2, so the max
        // raises the bound to 3 and the radius is 2.
        const int radius = random.uniform(2, std::max(3, size.width / 8));
        const cv::Scalar colour(128 + random.uniform(-contrast, contrast),
                                128 + random.uniform(-contrast, contrast),
                                128 + random.uniform(-contrast, contrast));
        cv::circle(texture, centre, radius, colour, cv::FILLED, cv::LINE_AA);
    }
    return texture;
}

}  // namespace

bool TrackingClip::Write(const std::string& path) {
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                           dFps, cv::Size(nWidth, nHeight));
    if (!writer.isOpened()) return false;
    // The background is nWidth/2 faint blobs (contrast 40). The object uses a stronger contrast of
    // 110 and another seed, so it stands out from what lies behind it.
    const cv::Mat background = Texture(cv::Size(nWidth, nHeight), nWidth / 2, 40, 7);
    const int objectWidth = nWidth / 6;
    const int objectHeight = nHeight / 5;
    // The object is textured at twice its starting size, so INTER_AREA only ever shrinks it; its
    // largest size is 1.5 times the start.
    const cv::Mat object = Texture(cv::Size(objectWidth * 2, objectHeight * 2), 60, 110, 11);
    // The bar stands in front, a third of the way across; it is narrower than the
    // object, so it never hides it whole.
    const cv::Rect bar(nWidth * 45 / 100, 0, objectWidth * 2 / 5, nHeight);

    truth.clear();
    for (int f = 0; f < nFrames; ++f) {
        // t runs from 0 at the first frame to 1 at the last. A one-frame clip takes 0 and so
        // avoids dividing by zero.
        const double t = nFrames > 1 ? static_cast<double>(f) / (nFrames - 1) : 0.0;
        const double scale = 1.0 + 0.5 * t;
        const int w = static_cast<int>(objectWidth * scale);
        const int h = static_cast<int>(objectHeight * scale);
        // At the defaults' last frame (t=1): w=79, h=72, x=208, y=240*(0.35+0.15*sin 6) gives 73,
        // so the box stays inside 320x240.
        const int x = static_cast<int>(nWidth * (0.1 + 0.55 * t));
        const int y = static_cast<int>(nHeight * (0.35 + 0.15 * std::sin(t * 6.0)));
        const cv::Rect box(x, y, w, h);
        // The truth is recorded even after nVanishAt, when the object is no longer drawn.
        truth.push_back(box);

        cv::Mat picture = background.clone();
        if (nVanishAt < 0 || f < nVanishAt) {
            cv::Mat scaled;
            cv::resize(object, scaled, box.size(), 0, 0, cv::INTER_AREA);
            scaled.copyTo(picture(box & cv::Rect(0, 0, nWidth, nHeight)));
        }
        // The bar is drawn after the object, so it covers whatever part of the object lies under
        // it.
        cv::rectangle(picture, bar, cv::Scalar(90, 90, 90), cv::FILLED);
        writer.write(picture);
    }
    return true;
}

double IntersectionOverUnion(const cv::Rect& a, const cv::Rect& b) {
    // For (0,0,10,10) and (5,0,10,10) the overlap is 50 and the union is 150, giving 1/3. Two
    // empty boxes give 0 instead of dividing by zero.
    const double overlap = (a & b).area();
    const double together = a.area() + b.area() - overlap;
    return together > 0 ? overlap / together : 0.0;
}

TrackRequest TrackingClip::Request(const std::string& path, int first) const {
    const cv::Rect& box = truth[static_cast<std::size_t>(first)];
    TrackRequest request;
    request.strVideo = path;
    request.nFirstFrame = first;
    // Coordinates are scaled to 0-1000 of the picture: x 32 in a width of 320 becomes 100.
    request.fX1 = static_cast<float>(box.x) * 1000.0f / static_cast<float>(nWidth);
    request.fY1 = static_cast<float>(box.y) * 1000.0f / static_cast<float>(nHeight);
    request.fX2 = static_cast<float>(box.br().x) * 1000.0f / static_cast<float>(nWidth);
    request.fY2 = static_cast<float>(box.br().y) * 1000.0f / static_cast<float>(nHeight);
    return request;
}

cv::Rect TrackingClip::InPixels(const TrackEvent& event) const {
    const int x1 = static_cast<int>(event.fX1 * static_cast<float>(nWidth) / 1000.0f);
    const int y1 = static_cast<int>(event.fY1 * static_cast<float>(nHeight) / 1000.0f);
    const int x2 = static_cast<int>(event.fX2 * static_cast<float>(nWidth) / 1000.0f);
    const int y2 = static_cast<int>(event.fY2 * static_cast<float>(nHeight) / 1000.0f);
    return cv::Rect(x1, y1, x2 - x1, y2 - y1);
}

std::vector<TrackEvent> AllEvents(TrackingRun& run) {
    std::vector<TrackEvent> all;
    // Each batch is appended in the order it arrives, and the first empty batch ends the loop.
    for (std::vector<TrackEvent> events = run.WaitEvents(); !events.empty();
         events = run.WaitEvents())
        all.insert(all.end(), events.begin(), events.end());
    return all;
}
