// The resource factory: pictures from files, memory and "PNG" resources, the
// orientation tag, and PNG / JPEG encoding into files and memory.
#include <gtest/gtest.h>

#include "ui_test_support.h"

using namespace ui_test;

namespace {

// Left half red, right half blue, a green top row: every flip and turn shows.
uint32_t Pattern(int x, int y, int width) {
  // Row 0 is tested before the halves, so it is green across the full width. With width 40,
  // columns 0 to 19 below it are red and 20 to 39 are blue.
  if (y == 0) return 0x00FF00;
  return x < width / 2 ? 0xFF0000 : 0x0000FF;
}

// Converts the source to 32-bit BGRA, whatever its own format, and reads one pixel. The bytes B,
// G, R, A form 0xAARRGGBB in a little-endian integer, and the mask drops alpha, so results compare
// directly with 0xRRGGBB. HRESULTs are not checked: a copy that writes nothing reads as black,
// which no caller here expects.
uint32_t PixelOf(IWICBitmapSource* source, int x, int y) {
  ComPtr<IWICImagingFactory> wic;
  theResourceFactory.GetWICFactory(&wic);
  ComPtr<IWICFormatConverter> converter;
  wic->CreateFormatConverter(&converter);
  converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                        WICBitmapPaletteTypeCustom);
  uint32_t pixel = 0;
  WICRect rect = {x, y, 1, 1};
  converter->CopyPixels(&rect, 4, 4, reinterpret_cast<BYTE*>(&pixel));
  return pixel & 0xFFFFFF;
}

// Compares the three colour bytes one by one and ignores bits 24 and up. With tolerance 40,
// 0xE0100A is near 0xFF0000, the differences being 31, 16 and 10; tolerance 0 demands equal
// colours.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

// A picture source whose pixels cannot be read: every encode of it fails midway.
struct FailingSource : IWICBitmapSource {
  // The tests keep this object on the stack, so Release only counts and never deletes. The object
  // must outlive whatever an encoder still holds of it.
  LONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    // Any interface beyond these two is refused, so an encoder cannot reach the pixels by another
    // route, such as locking an IWICBitmap.
    if (riid == IID_IUnknown || riid == __uuidof(IWICBitmapSource)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
  STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&refs); }
  // Size, format and resolution succeed, so an encoder can get as far as setting up its frame
  // before CopyPixels fails. Each comma expression stores its values first and then yields S_OK.
  STDMETHODIMP GetSize(UINT* w, UINT* h) override { return *w = 16, *h = 16, S_OK; }
  STDMETHODIMP GetPixelFormat(WICPixelFormatGUID* f) override { return *f = GUID_WICPixelFormat32bppBGRA, S_OK; }
  STDMETHODIMP GetResolution(double* x, double* y) override { return *x = 96, *y = 96, S_OK; }
  STDMETHODIMP CopyPalette(IWICPalette*) override { return E_NOTIMPL; }
  STDMETHODIMP CopyPixels(const WICRect*, UINT, UINT, BYTE*) override { return E_FAIL; }
};

struct FactoryFixture : ::testing::Test {
  // Every test gets its own folder, and the exact file counts below depend on it starting empty.
  // TearDown also runs after a failed ASSERT.
  void SetUp() override { folder = TempDir(); }
  void TearDown() override { RemoveDir(folder); }
  std::wstring folder;
};

// Uncompressed RGB TIFF, 3 x 2, with an orientation entry of the given type.
std::string OrientedTiff(uint16_t orientation, uint16_t type) {
  // The length is needed because the fourth byte is NUL, which a plain C string constructor would
  // drop. "II" declares little-endian order, the order in which the lambdas below write.
  std::string s("II*\0", 4);
  auto u16 = [&](uint16_t v) { s.push_back(static_cast<char>(v & 0xFF)), s.push_back(static_cast<char>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(static_cast<uint16_t>(v >> 16)); };
  // Must equal the number of entry calls below, since both offsets on the next line are computed
  // from it.
  const uint16_t entries = 11;
  // The 8-byte header is followed by the directory: a 2-byte count, 11 entries of 12 bytes and a
  // 4-byte link. That puts bitsAt at 8 + 2 + 132 + 4 = 146 and pixelsAt at 152. The appends must
  // follow the same order.
  const uint32_t ifd = 8, bitsAt = ifd + 2 + entries * 12 + 4, pixelsAt = bitsAt + 6;
  u32(ifd);
  u16(entries);
  // Writes one 12-byte directory entry. A 16-bit value goes out as 32 bits, which is right in
  // little-endian order because its two bytes come first. Calls must stay in ascending tag order,
  // as TIFF requires.
  auto entry = [&](uint16_t tag, uint16_t kind, uint32_t count, uint32_t value) {
    u16(tag), u16(kind), u32(count), u32(value);
  };
  entry(256, 3, 1, 3);
  entry(257, 3, 1, 2);
  // Three 16-bit values take 6 bytes and do not fit the 4-byte value field, so the entry holds
  // their offset instead.
  entry(258, 3, 3, bitsAt);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, pixelsAt);
  // Types 3 (SHORT) and 4 (LONG) give the same value bytes here; only the type field tells the two
  // files apart.
  entry(274, type, 1, orientation);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, 2);
  // One strip holds the whole picture: 3 x 2 pixels of 3 bytes make 18.
  entry(279, 4, 1, 18);
  entry(284, 3, 1, 1);
  u32(0);
  u16(8), u16(8), u16(8);
  // Stored rows: red green blue / white black yellow.
  const char pixels[] = "\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF\0\0\0\xFF\xFF\0";
  // The explicit length keeps the embedded zero bytes and leaves out the literal's terminator, the
  // 19th byte of the array.
  s.append(pixels, 18);
  return s;
}

}  // namespace

TEST_F(FactoryFixture, PngAndJpegSurviveARoundTripThroughFilesAndMemory) {
  auto picture = MakeWicBitmap(40, 20, [](int x, int y) { return Pattern(x, y, 40); });
  ASSERT_NE(nullptr, picture);
  struct Case {
    const wchar_t* name;
    bool jpeg;
    // PNG is lossless and must match exactly. JPEG may shift each channel by up to 40, and the
    // sampled points (5, 10) and (35, 10) lie away from the colour edges, where it blurs most.
    int tolerance;
  } cases[] = {{L"p.png", false, 0}, {L"p.jpg", true, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg ? "jpeg" : "png");
    std::wstring path = folder + L"\\" + c.name;
    ASSERT_TRUE(c.jpeg ? theResourceFactory.EncodeJpegFile(picture.Get(), path)
                       : theResourceFactory.EncodePngFile(picture.Get(), path));
    std::vector<BYTE> bytes;
    ASSERT_TRUE(c.jpeg ? theResourceFactory.EncodeJpeg(picture.Get(), &bytes)
                       : theResourceFactory.EncodePng(picture.Get(), &bytes));
    EXPECT_EQ(ReadFileBytes(path).size(), bytes.size());
    ComPtr<IWICBitmapSource> fromFile;
    // The return value is the orientation found: 1 for an upright picture, 6 for the turned TIFF
    // further down, and 0 when the file cannot be opened.
    ASSERT_EQ(1, theResourceFactory.CreateBitmapSourceFromFile(path, &fromFile));
    ComPtr<IWICBitmap> fromMemory;
    ASSERT_TRUE(theResourceFactory.LoadWicBitmapFromMemory(bytes.data(), bytes.size(), &fromMemory));
    for (IWICBitmapSource* decoded : {static_cast<IWICBitmapSource*>(fromFile.Get()),
                                      static_cast<IWICBitmapSource*>(fromMemory.Get())}) {
      UINT w = 0, h = 0;
      decoded->GetSize(&w, &h);
      EXPECT_EQ(40u, w);
      EXPECT_EQ(20u, h);
      EXPECT_TRUE(Near(0xFF0000, PixelOf(decoded, 5, 10), c.tolerance));
      EXPECT_TRUE(Near(0x0000FF, PixelOf(decoded, 35, 10), c.tolerance));
    }
  }
  // Only the two pictures: no temporary file is left beside them.
  EXPECT_EQ(2u, FilesIn(folder).size());

  WicCanvas canvas(40, 20);
  ComPtr<ID2D1Bitmap> bitmap;
  // Drawn at the origin without scaling, the PNG must give the exact blue at (35, 10), so
  // tolerance 0 is enough.
  ASSERT_TRUE(theResourceFactory.LoadBitmapFromFile(canvas.Target(), folder + L"\\p.png", &bitmap));
  canvas.Frame([&](ID2D1RenderTarget* t) { t->DrawBitmap(bitmap.Get()); });
  EXPECT_TRUE(canvas.Pixel(35, 10).Near(0x0000FF, 0));
}

TEST_F(FactoryFixture, AFailedEncodeLeavesNoFileAndKeepsTheOldOne) {
  FailingSource failing;
  std::wstring fresh = folder + L"\\fresh.png", old = folder + L"\\old.jpg";
  WriteFileBytes(old, "previous picture");
  EXPECT_FALSE(theResourceFactory.EncodePngFile(&failing, fresh));
  EXPECT_FALSE(theResourceFactory.EncodeJpegFile(&failing, old));
  EXPECT_EQ("previous picture", ReadFileBytes(old));
  // The one file is old.jpg: neither fresh.png nor a half-written temporary may remain.
  ASSERT_EQ(1u, FilesIn(folder).size());
  // Starts filled, but only the return values are checked; the test says nothing about the
  // contents after a failure.
  std::vector<BYTE> bytes = {1, 2, 3};
  EXPECT_FALSE(theResourceFactory.EncodePng(&failing, &bytes));
  EXPECT_FALSE(theResourceFactory.EncodePng(nullptr, &bytes));
  EXPECT_FALSE(theResourceFactory.EncodePngFile(nullptr, fresh));
  EXPECT_FALSE(theResourceFactory.EncodePngFile(&failing, folder + L"\\missing\\x.png"));
  EXPECT_EQ(1u, FilesIn(folder).size());
}

TEST_F(FactoryFixture, SaveBitmapAsPngWritesPaddedRowsAndRefusesShortBuffers) {
  // 3 x 2 pixels, 24-bit BGR, rows padded to 12 bytes.
  std::vector<BYTE> rows(24, 0);
  // In BGR order red is the third byte of a pixel, here at 2, 5 and 8. Bytes 9 to 11 are padding,
  // so the second row's blue bytes start at 12.
  for (int x = 0; x < 3; ++x) rows[x * 3 + 2] = 0xFF;       // top row red
  for (int x = 0; x < 3; ++x) rows[12 + x * 3 + 0] = 0xFF;  // bottom row blue
  std::wstring path = folder + L"\\shot.png";
  EXPECT_FALSE(theResourceFactory.SaveBitmapAsPng(rows.data(), 0, 3, 2, 12, path));
  // Two rows of 12 need 24 bytes, and 20 is too few even without the last row's padding (12 + 9 =
  // 21).
  EXPECT_FALSE(theResourceFactory.SaveBitmapAsPng(rows.data(), 20, 3, 2, 12, path));  // rows beyond the bytes
  EXPECT_TRUE(FilesIn(folder).empty());
  ASSERT_TRUE(theResourceFactory.SaveBitmapAsPng(rows.data(), rows.size(), 3, 2, 12, path));
  ComPtr<IWICBitmapSource> decoded;
  ASSERT_EQ(1, theResourceFactory.CreateBitmapSourceFromFile(path, &decoded));
  EXPECT_EQ(0xFF0000u, PixelOf(decoded.Get(), 1, 0));
  EXPECT_EQ(0x0000FFu, PixelOf(decoded.Get(), 1, 1));
}

TEST_F(FactoryFixture, PngResourcesLoadByIdAndAMissingIdFails) {
  ResourceModule module({{301, SolidPng(5, 4, 0x00FF00)}});
  ASSERT_NE(nullptr, module.Get());
  theResourceFactory.SetResourceModule(module.Get());
  WicCanvas canvas(10, 10);
  ComPtr<ID2D1Bitmap> bitmap;
  EXPECT_FALSE(theResourceFactory.LoadBitmapFromResource(canvas.Target(), 302, &bitmap, L"PNG"));
  EXPECT_EQ(nullptr, bitmap);
  // The id exists but under another type, so a lookup has to match both id and type.
  EXPECT_FALSE(theResourceFactory.LoadBitmapFromResource(canvas.Target(), 301, &bitmap, L"GIF"));
  ASSERT_TRUE(theResourceFactory.LoadBitmapFromResource(canvas.Target(), 301, &bitmap, L"PNG"));
  EXPECT_FLOAT_EQ(5, bitmap->GetSize().width);
  // The factory is shared between tests while the module is local to this one, so the handle is
  // taken back before the module goes.
  theResourceFactory.SetResourceModule(nullptr);
  ComPtr<IWICBitmap> none;
  EXPECT_FALSE(theResourceFactory.LoadWicBitmapFromMemory("not a picture", 13, &none));
  ComPtr<IWICBitmapSource> missing;
  EXPECT_EQ(0, theResourceFactory.CreateBitmapSourceFromFile(folder + L"\\none.png", &missing));
  EXPECT_EQ(nullptr, missing);
}

TEST_F(FactoryFixture, TheOrientationTagTurnsThePictureUpright) {
  std::wstring turned = folder + L"\\turned.tif", wrongType = folder + L"\\long.tif";
  WriteFileBytes(turned, OrientedTiff(6, 3));
  WriteFileBytes(wrongType, OrientedTiff(6, 4));  // orientation stored as LONG: ignored
  // Without the platform's orientation query the tag cannot be seen at all.
  ComPtr<IWICImagingFactory> wic;
  theResourceFactory.GetWICFactory(&wic);
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICMetadataQueryReader> reader;
  PROPVARIANT probe;
  PropVariantInit(&probe);
  // Each step needs the object made by the one before, and the || chain stops at the first
  // failure, so no null pointer is used.
  if (FAILED(wic->CreateDecoderFromFilename(turned.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                            &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetMetadataQueryReader(&reader)) ||
      FAILED(reader->GetMetadataByName(L"/ifd/{ushort=274}", &probe)))
    GTEST_SKIP() << "this WIC cannot read a TIFF's orientation entry";
  PropVariantClear(&probe);

  ComPtr<IWICBitmapSource> upright;
  ASSERT_EQ(6, theResourceFactory.CreateBitmapSourceFromFile(turned, &upright));
  UINT w = 0, h = 0;
  upright->GetSize(&w, &h);
  EXPECT_EQ(2u, w);  // width and height swapped
  EXPECT_EQ(3u, h);
  ComPtr<IWICBitmapSource> asStored;
  EXPECT_EQ(1, theResourceFactory.CreateBitmapSourceFromFile(wrongType, &asStored));
  asStored->GetSize(&w, &h);
  EXPECT_EQ(3u, w);

  uint32_t all[6];
  // Two 4-byte pixels make a row of 8 bytes, and three rows fill the 24 bytes. Only the HRESULT
  // matters: PixelOf ignores errors, so an unsupported turn would otherwise show up as wrong
  // colours.
  HRESULT copied = upright->CopyPixels(nullptr, 8, sizeof all, reinterpret_cast<BYTE*>(all));
  if (copied == E_NOTIMPL) GTEST_SKIP() << "this WIC's flip-rotator cannot turn pixels by a quarter";
  ASSERT_EQ(S_OK, copied);
  // Turned a quarter clockwise: the top row is the stored left column, bottom first.
  EXPECT_EQ(0xFFFFFFu, PixelOf(upright.Get(), 0, 0));
  // Upright (x, y) comes from stored (y, 1 - x): (1, 0) is stored (0, 0), red, and (0, 2) is
  // stored (2, 1), yellow.
  EXPECT_EQ(0xFF0000u, PixelOf(upright.Get(), 1, 0));
  EXPECT_EQ(0xFFFF00u, PixelOf(upright.Get(), 0, 2));
}
