#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// A sequence of row pointers kept in chunks of a few hundred, so that inserting
// or removing at any place, finding the row at a place and finding the place
// of a row all cost about the same with ten rows as with fifty thousand.
// Row must have a member `void *chunk` that the list owns.
template <typename Row>
class ChunkedRows
{
public:
    static constexpr std::size_t kChunk = 256;  // rows per chunk, up to twice as many

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    Row *at(int position) const
    {
        const std::size_t c = chunkOf(position);
        return m_chunks[c]->rows[position - m_starts[c]];
    }

    int position(const Row *row) const
    {
        const auto *chunk = static_cast<const Chunk *>(row->chunk);
        const auto it = std::find(chunk->rows.begin(), chunk->rows.end(), row);
        return m_starts[chunk->ordinal] + int(it - chunk->rows.begin());
    }

    // The first place whose row is not less than `row`.
    template <typename Less>
    int lowerBound(const Row *row, Less less) const
    {
        // The first chunk whose last row is not less than `row`, then within it.
        const auto chunk = std::lower_bound(m_chunks.begin(), m_chunks.end(), row,
            [&](const std::unique_ptr<Chunk> &c, const Row *r) { return less(c->rows.back(), r); });
        if (chunk == m_chunks.end())
            return m_size;
        const auto &rows = (*chunk)->rows;
        const auto in = std::lower_bound(rows.begin(), rows.end(), row, less);
        return m_starts[(*chunk)->ordinal] + int(in - rows.begin());
    }

    void insert(int position, Row *row)
    {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_unique<Chunk>());
            m_starts.push_back(0);
        }
        std::size_t c = position >= m_size ? m_chunks.size() - 1 : chunkOf(position);
        Chunk &chunk = *m_chunks[c];
        chunk.rows.insert(chunk.rows.begin() + (position - m_starts[c]), row);
        row->chunk = &chunk;
        ++m_size;
        for (std::size_t i = c + 1; i < m_starts.size(); ++i)
            ++m_starts[i];
        if (chunk.rows.size() > 2 * kChunk)
            split(c);
    }

    void remove(Row *row)
    {
        auto *chunk = static_cast<Chunk *>(row->chunk);
        chunk->rows.erase(std::find(chunk->rows.begin(), chunk->rows.end(), row));
        row->chunk = nullptr;
        --m_size;
        const std::size_t c = chunk->ordinal;
        for (std::size_t i = c + 1; i < m_starts.size(); ++i)
            --m_starts[i];
        if (chunk->rows.empty()) {
            m_chunks.erase(m_chunks.begin() + c);
            m_starts.erase(m_starts.begin() + c);
            renumber(c);
        }
    }

    void clear()
    {
        m_chunks.clear();
        m_starts.clear();
        m_size = 0;
    }

    // Replaces the whole sequence, e.g. after sorting it.
    void assign(const std::vector<Row *> &rows)
    {
        clear();
        for (std::size_t i = 0; i < rows.size(); i += kChunk) {
            auto chunk = std::make_unique<Chunk>();
            chunk->ordinal = m_chunks.size();
            chunk->rows.assign(rows.begin() + i, rows.begin() + std::min(rows.size(), i + kChunk));
            for (Row *r : chunk->rows)
                r->chunk = chunk.get();
            m_starts.push_back(int(i));
            m_chunks.push_back(std::move(chunk));
        }
        m_size = int(rows.size());
    }

    std::vector<Row *> toVector() const
    {
        std::vector<Row *> out;
        out.reserve(m_size);
        for (const auto &chunk : m_chunks)
            out.insert(out.end(), chunk->rows.begin(), chunk->rows.end());
        return out;
    }

private:
    struct Chunk {
        std::vector<Row *> rows;
        std::size_t ordinal = 0;  // its index in m_chunks
    };

    std::size_t chunkOf(int position) const
    {
        return std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), position) - m_starts.begin()) - 1;
    }

    void split(std::size_t c)
    {
        Chunk &full = *m_chunks[c];
        auto second = std::make_unique<Chunk>();
        const auto half = full.rows.begin() + full.rows.size() / 2;
        second->rows.assign(half, full.rows.end());
        full.rows.erase(half, full.rows.end());
        for (Row *r : second->rows)
            r->chunk = second.get();
        m_starts.insert(m_starts.begin() + c + 1, m_starts[c] + int(full.rows.size()));
        m_chunks.insert(m_chunks.begin() + c + 1, std::move(second));
        renumber(c + 1);
    }

    void renumber(std::size_t from)
    {
        for (std::size_t i = from; i < m_chunks.size(); ++i)
            m_chunks[i]->ordinal = i;
    }

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<int> m_starts;  // the position of each chunk's first row
    int m_size = 0;
};
