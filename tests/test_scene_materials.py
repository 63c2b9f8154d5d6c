"""renderer_scene's shading: the glTF 2.0 metallic-roughness BRDF against a NumPy evaluation per pixel, textures
of a glTF file loaded through rs.load, and the punctual lights' units."""

import math

import numpy as np
import pytest

import renderer_scene as rs
from conftest import scene_renderer

trimesh = pytest.importorskip("trimesh")
SIZE = 96


@pytest.fixture(scope="module")
def renderer():
    yield from scene_renderer(SIZE, SIZE)


def srgb(linear):
    linear = np.clip(linear, 0.0, 1.0)
    return np.where(linear <= 0.0031308, linear * 12.92, 1.055 * linear ** (1 / 2.4) - 0.055)


def gltf_brdf(base, metallic, roughness, n, v, to_light):
    """glTF 2.0 appendix B, per row of unit vectors n, v, to_light: the reflected radiance per unit irradiance."""
    h = to_light + v
    h /= np.linalg.norm(h, axis=-1, keepdims=True)
    dot = lambda a, b: np.sum(a * b, axis=-1, keepdims=True)  # noqa: E731
    ndotl, ndotv, ndoth, vdoth = (np.clip(x, 0, 1) for x in (dot(n, to_light), dot(n, v), dot(n, h), dot(v, h)))
    alpha2 = roughness**4
    f0 = 0.04 * (1 - metallic) + base * metallic
    fresnel = f0 + (1 - f0) * (1 - vdoth) ** 5
    distribution = alpha2 / (math.pi * (ndoth**2 * (alpha2 - 1) + 1) ** 2)
    visibility = 1 / (
        (ndotl + np.sqrt(alpha2 + (1 - alpha2) * ndotl**2)) * (ndotv + np.sqrt(alpha2 + (1 - alpha2) * ndotv**2))
    )
    diffuse = (1 - fresnel) * base * (1 - metallic) / math.pi
    return (diffuse + fresnel * distribution * visibility) * ndotl


@pytest.mark.parametrize(("metallic", "roughness"), [(0.0, 0.5), (0.5, 0.6), (1.0, 0.8)])
def test_metallic_roughness_sphere_matches_the_gltf_brdf_per_pixel(renderer, metallic, roughness):
    base = np.array([0.8, 0.5, 0.3])
    material = rs.Material(base_color=(*base, 1.0), metallic=metallic, roughness=roughness)
    scene = rs.Scene()
    scene.add(rs.Mesh.from_trimesh(trimesh.creation.icosphere(subdivisions=6), material=material))
    light_pose = np.eye(4)
    light_pose[:3, :3] = trimesh.transformations.rotation_matrix(-0.6, [1, 1, 0])[:3, :3]
    scene.add(rs.DirectionalLight(color=(1.0, 0.9, 0.8), intensity=3.0), light_pose)
    distance, yfov = 3.0, math.radians(50)
    camera_pose = np.eye(4)
    camera_pose[2, 3] = distance
    scene.add(rs.PerspectiveCamera(yfov, znear=0.1), camera_pose)
    colour = renderer.render(scene, outputs=["color"])["color"].astype(float)

    # Rays through the pixel centres, hitting the unit sphere analytically.
    focal = SIZE / 2 / math.tan(yfov / 2)
    u = (np.arange(SIZE) + 0.5 - SIZE / 2) / focal
    x, y = np.meshgrid(u, -u)
    rays = np.stack([x, y, -np.ones_like(x)], axis=-1)
    rays /= np.linalg.norm(rays, axis=-1, keepdims=True)
    eye = np.array([0, 0, distance])
    b = rays @ eye
    disc = b**2 - (eye @ eye - 1)
    hit = disc > 0
    t = -b - np.sqrt(np.where(hit, disc, 0))
    points = eye + t[..., None] * rays
    n = points
    v = -rays
    to_light = np.broadcast_to(light_pose[:3, 2], n.shape)  # against the light's -z direction
    radiance = gltf_brdf(base, metallic, roughness, n, v, to_light) * np.array([1.0, 0.9, 0.8]) * 3.0
    expected = np.round(srgb(radiance) * 255)
    facing = hit & (np.sum(n * v, axis=-1) > 0.3)  # away from the silhouette, where the tessellation shows
    assert facing.sum() > SIZE * SIZE // 4
    difference = np.abs(colour[facing] - expected[facing])
    assert difference.max() <= 2, f"max difference {difference.max()} levels"


def test_point_light_falls_off_with_the_square_of_the_distance(renderer):
    white = rs.Material(base_color=(1, 1, 1, 1), metallic=0.0, roughness=1.0)
    scene = rs.Scene()
    plane = np.eye(4)
    plane[2, 3] = -2.0
    positions = np.array([[-5, -5, 0], [5, -5, 0], [5, 5, 0], [-5, 5, 0]], np.float32)
    scene.add(rs.Mesh(positions, [[0, 1, 2], [0, 2, 3]], material=white), plane)
    # 2 m in front of the plane: irradiance 4 cd / 4 m^2 = 1 at the foot; Lambert: radiance 1/pi * (1 - F).
    scene.add(rs.PointLight(intensity=4.0), np.eye(4))
    scene.add(rs.PerspectiveCamera(math.radians(30), znear=0.1), np.eye(4))
    colour = renderer.render(scene, outputs=["color"])["color"]
    n = np.array([[0.0, 0, 1]])
    expected = gltf_brdf(np.ones(3), 0.0, 1.0, n, n, n)[0] * 1.0
    centre = colour[SIZE // 2 - 1 : SIZE // 2 + 1, SIZE // 2 - 1 : SIZE // 2 + 1].reshape(-1, 3)
    np.testing.assert_allclose(centre, np.round(srgb(expected) * 255)[None].repeat(4, 0), atol=2)


def test_spot_light_lights_its_cone_only(renderer):
    scene = rs.Scene(ambient=(0, 0, 0))
    positions = np.array([[-5, -5, 0], [5, -5, 0], [5, 5, 0], [-5, 5, 0]], np.float32)
    plane = np.eye(4)
    plane[2, 3] = -2.0
    scene.add(rs.Mesh(positions, [[0, 1, 2], [0, 2, 3]], material=rs.Material(metallic=0.0)), plane)
    scene.add(rs.SpotLight(intensity=20.0, inner_cone_angle=0.1, outer_cone_angle=0.2), np.eye(4))
    scene.add(rs.PerspectiveCamera(math.radians(60), znear=0.1), np.eye(4))
    colour = renderer.render(scene, outputs=["color"])["color"]
    assert colour[SIZE // 2, SIZE // 2].min() > 0
    assert not colour[5, 5].any() and not colour[SIZE // 2, 5].any()


def checker(cells=4, size=64):
    index = np.arange(size) * cells // size
    odd = (index[:, None] + index[None, :]) % 2 == 1
    image = np.empty((size, size, 3), np.uint8)
    image[~odd] = (200, 40, 20)
    image[odd] = (20, 60, 220)
    return image


def test_gltf_with_base_colour_texture_and_normal_map_renders_its_texture(tmp_path):
    from PIL import Image

    image = checker()
    flat_normals = np.full((8, 8, 3), (128, 128, 255), np.uint8)
    material = trimesh.visual.material.PBRMaterial(
        baseColorTexture=Image.fromarray(image),
        normalTexture=Image.fromarray(flat_normals),
        metallicFactor=0.0,
        roughnessFactor=1.0,
    )
    vertices = np.array([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], float)
    uv = np.array([[0, 0], [1, 0], [1, 1], [0, 1]], float)
    quad = trimesh.Trimesh(
        vertices, [[0, 1, 2], [0, 2, 3]], visual=trimesh.visual.TextureVisuals(uv=uv, material=material), process=False
    )
    path = tmp_path / "checker.glb"
    quad.export(path)

    scene = rs.load(path)
    assert len(scene.mesh_nodes) == 1
    loaded = scene.mesh_nodes[0].item.material
    assert loaded.base_color_texture is not None and loaded.normal_texture is not None
    scene.ambient = (1.0, 1.0, 1.0)  # ambient light alone: the colour is the texture's
    scene.add(
        rs.OrthographicCamera(1.0, 1.0, znear=0.1, zfar=10.0),
        np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 2], [0, 0, 0, 1]]),
    )
    with rs.Renderer(64, 64) as renderer:
        colour = renderer.render(scene, outputs=["color"])["color"]
    centres = np.arange(8, 64, 16)
    for row in centres:
        for column in centres:
            np.testing.assert_allclose(
                colour[row, column], image[row, column], atol=2, err_msg=f"pixel {row}, {column}"
            )


@pytest.mark.parametrize("suffix", [".obj", ".ply", ".stl"])
def test_load_reads_the_formats_trimesh_writes(tmp_path, renderer, suffix):
    box = trimesh.creation.box((1.0, 1.0, 1.0))
    path = tmp_path / f"box{suffix}"
    box.export(path)
    scene = rs.load(path)
    scene.add(
        rs.PerspectiveCamera(math.radians(60), znear=0.1),
        np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 3], [0, 0, 0, 1]]),
    )
    depth = renderer.render(scene, outputs=["depth"])["depth"]
    np.testing.assert_allclose(depth[SIZE // 2, SIZE // 2], 2.5, rtol=1e-5)


@pytest.mark.parametrize(
    ("content", "error"),
    [(None, FileNotFoundError), (b"solid nonsense\nnot an stl", ValueError), (b"", ValueError)],
)
def test_load_refuses_missing_and_unreadable_files(tmp_path, content, error):
    path = tmp_path / "broken.stl"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(error):
        rs.load(path)


def test_from_trimesh_scene_bakes_the_graph_and_point_clouds_keep_colours():
    scene = trimesh.Scene()
    pose = np.eye(4)
    pose[:3, 3] = (2, 0, 0)
    scene.add_geometry(trimesh.creation.box((1, 1, 1)), transform=pose)
    meshes = rs.Mesh.from_trimesh(scene)
    assert len(meshes) == 1
    np.testing.assert_allclose(meshes[0].bounds, [[1.5, -0.5, -0.5], [2.5, 0.5, 0.5]])
    cloud = trimesh.PointCloud(np.zeros((3, 3)), colors=np.array([[255, 0, 0, 255]] * 3, np.uint8))
    points = rs.Mesh.from_trimesh(cloud)
    assert points.primitive == "points"
    np.testing.assert_allclose(points.colors[:, 0], 1.0)
