#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kw::draw {

// Smooth random values on a grid that repeats every `period` cells, so textures built from it tile.
class ValueNoise {
public:
    ValueNoise(int period, std::uint32_t seed) : period_(period), values_(period * period) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (float& value : values_)
            value = unit(random);
    }

    // x and y in grid cells; about 0..1.
    float At(float x, float y) const {
        const float fx = std::floor(x), fy = std::floor(y);
        const float tx = Smooth(x - fx), ty = Smooth(y - fy);
        const int x0 = Wrap(static_cast<int>(fx)), y0 = Wrap(static_cast<int>(fy));
        const int x1 = Wrap(x0 + 1), y1 = Wrap(y0 + 1);
        const float top = Lerp(Cell(x0, y0), Cell(x1, y0), tx);
        const float bottom = Lerp(Cell(x0, y1), Cell(x1, y1), tx);
        return Lerp(top, bottom, ty);
    }

    int Period() const { return period_; }

private:
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    int Wrap(int i) const { return ((i % period_) + period_) % period_; }
    float Cell(int x, int y) const { return values_[y * period_ + x]; }

    int period_;
    std::vector<float> values_;
};

// Several octaves of ValueNoise over a tile of `size` pixels: detail doubles, weight halves. 0..1.
class TileNoise {
public:
    TileNoise(int size, int firstPeriod, int octaves, std::uint32_t seed) : size_(size) {
        for (int i = 0; i < octaves; ++i)
            layers_.emplace_back(firstPeriod << i, seed + 7919u * static_cast<std::uint32_t>(i));
    }

    float At(float px, float py) const {
        float sum = 0.0f, weight = 1.0f, total = 0.0f;
        for (const ValueNoise& layer : layers_) {
            const float scale = static_cast<float>(layer.Period()) / static_cast<float>(size_);
            sum += weight * layer.At(px * scale, py * scale);
            total += weight;
            weight *= 0.5f;
        }
        return sum / total;
    }

private:
    int size_;
    std::vector<ValueNoise> layers_;
};

} // namespace kw::draw
